#pragma once

#include <QCoroTask>

#include <coroutine>
#include <deque>

// Lets one core restart of the node page run at a time, process-wide. Every request takes a
// ticket; a newer ticket supersedes the older ones, which give up at their next step instead
// of stopping and starting the core under the newer one. (A start or stop whose caller gave up
// waiting still holds off the next one in the supervisor itself.)
class CoreSwitchQueue {
public:
    static constexpr bool kCreatedOnFirstUse = true;

    quint64 enqueue() { return ++m_latest; }
    bool isCurrent(quint64 ticket) const { return ticket == m_latest; }

    // Waits for the turn. False when a newer request came first: the caller has no turn and
    // must not release.
    QCoro::Task<bool> acquire(quint64 ticket);
    void release();

    bool busy() const { return m_holder; }

private:
    struct TurnAwaiter {
        CoreSwitchQueue* queue;
        bool await_ready() const noexcept { return !queue->busy(); }
        void await_suspend(std::coroutine_handle<> h) { queue->m_waiters.push_back(h); }
        void await_resume() const noexcept {}
    };

    void wakeAll();

    bool m_holder = false;
    quint64 m_latest = 0;
    std::deque<std::coroutine_handle<>> m_waiters;
};
