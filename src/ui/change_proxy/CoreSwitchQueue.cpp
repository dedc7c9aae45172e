#include "CoreSwitchQueue.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <utility>

QCoro::Task<bool> CoreSwitchQueue::acquire(quint64 ticket) {
    while (busy()) {
        if (!isCurrent(ticket)) co_return false;
        TurnAwaiter turn{this};
        co_await turn;
    }
    if (!isCurrent(ticket)) co_return false;
    m_holder = true;
    co_return true;
}

void CoreSwitchQueue::release() {
    m_holder = false;
    wakeAll();
}

void CoreSwitchQueue::wakeAll() {
    if (m_waiters.empty()) return;
    // Every waiter looks again: the newest takes the turn, the superseded ones give up. They
    // resume from the event loop, never inside the caller that freed the queue.
    auto waiters = std::exchange(m_waiters, {});
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [waiters = std::move(waiters)] {
            for (auto h : waiters) h.resume();
        },
        Qt::QueuedConnection);
}
