#pragma once

#include <QObject>

#include <QCoroSignal>

#include <chrono>

// Turns "the first of several signals" into one awaitable signal. Connect any number of
// signals to trigger(); wait() resumes on the first of them or after `timeout` (none when
// negative) and tells which. A trigger that came before wait() is not lost.
class SignalLatch : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void trigger() {
        if (m_fired) return;
        m_fired = true;
        Q_EMIT fired();
    }
    bool hasFired() const { return m_fired; }

    // True when a trigger came, false when the time ran out first.
    QCoro::Task<bool> wait(std::chrono::milliseconds timeout) {
        if (m_fired) co_return true;
        const auto result = co_await qCoro(this, &SignalLatch::fired, timeout);
        co_return result.has_value() || m_fired;
    }

Q_SIGNALS:
    void fired();

private:
    bool m_fired = false;
};
