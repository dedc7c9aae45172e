#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QTimer>

#include <QCoroTask>

#include <chrono>
#include <coroutine>
#include <memory>
#include <utility>

// Turns "the first of several signals" into one awaitable signal. Connect any number of
// signals to trigger(); wait() resumes on the first of them or after `timeout` (none when
// negative) and tells which. A trigger that came before wait() is not lost.
//
// This is the one way the client waits for a signal under a time limit. The waiting coroutine
// always resumes on a later turn of the event loop, never inside the signal that ended the
// wait, and whichever of the trigger and the time limit comes second finds the wait already
// settled: a stalled thread that lets both fall due at once cannot resume a coroutine twice or
// touch a wait that is over. (The awaitable signal of the coroutine library does neither: its
// queued call keeps a pointer to an awaiter that the time-out may already have ended.)
class SignalLatch : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void trigger() {
        if (m_fired) return;
        m_fired = true;
        Q_EMIT fired();
    }

    // True when a trigger came, false when the time ran out first.
    QCoro::Task<bool> wait(std::chrono::milliseconds timeout) {
        if (m_fired) co_return true;
        auto state = std::make_shared<Wait>();
        QTimer limit;
        limit.setSingleShot(true);
        state->connection = connect(this, &SignalLatch::fired, this, [state] { Wait::settle(state, true); });
        if (timeout.count() >= 0) {
            connect(&limit, &QTimer::timeout, [state] { Wait::settle(state, false); });
            limit.start(timeout);
        }
        co_await Woken{state.get()};
        co_return state->fired;
    }

Q_SIGNALS:
    void fired();

private:
    // Shared by the waiting coroutine and the two callbacks; the first settle() decides.
    struct Wait {
        bool settled = false;
        bool fired = false;
        bool woken = false;
        std::coroutine_handle<> waiter;
        QMetaObject::Connection connection;

        static void settle(const std::shared_ptr<Wait>& state, bool byTrigger) {
            if (std::exchange(state->settled, true)) return;
            state->fired = byTrigger;
            QObject::disconnect(state->connection);
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [state] {
                    state->woken = true;
                    if (auto h = std::exchange(state->waiter, {})) h.resume();
                },
                Qt::QueuedConnection);
        }
    };
    // The coroutine owns the state.
    struct Woken {
        Wait* state;
        bool await_ready() const noexcept { return state->woken; }
        void await_suspend(std::coroutine_handle<> h) noexcept { state->waiter = h; }
        void await_resume() const noexcept {}
    };

    bool m_fired = false;
};
