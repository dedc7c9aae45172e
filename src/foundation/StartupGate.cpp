/*
 * Holds callbacks and coroutines back until the gate opens: open() triggers the latch for opened()
 * and emits openChanged for whenOpen().
 */
#include "StartupGate.h"

#include <chrono>

void StartupGate::close() {
    if (!m_open) return;
    m_open = false;
    Q_EMIT openChanged();
}

void StartupGate::open() {
    if (m_open) return;
    m_open = true;
    m_opened.trigger();
    Q_EMIT openChanged();
}

void StartupGate::whenOpen(QObject* context, std::function<void()> then) {
    if (m_open) {
        then();
        return;
    }
    // Shared so that the lambda, which is built before connect() returns, can later disconnect
    // itself and run `then` only once.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(this, &StartupGate::openChanged, context, [this, connection, then = std::move(then)] {
        if (!m_open) return;
        disconnect(*connection);
        then();
    });
}

QCoro::Task<> StartupGate::opened() {
    if (m_open) co_return;
    co_await m_opened.wait(std::chrono::milliseconds(-1));
}
