#pragma once

#include <QCoroTask>

#include <QScopeGuard>

#include <coroutine>
#include <deque>
#include <type_traits>
#include <utility>

// Lets one core restart of the node page run at a time, process-wide. Every request takes a
// ticket; a newer ticket supersedes the older ones, which give up at their next step instead
// of stopping and starting the core under the newer one. A core operation whose caller gave up
// waiting (a time-out) keeps the queue closed until it has really ended, so two starts of the
// core never overlap.
class CoreSwitchQueue {
public:
    static constexpr bool kCreatedOnFirstUse = true;

    quint64 enqueue() { return ++m_latest; }
    bool isCurrent(quint64 ticket) const { return ticket == m_latest; }

    // Waits for the turn. False when a newer request came first: the caller has no turn and
    // must not release.
    QCoro::Task<bool> acquire(quint64 ticket);
    void release();

    // Runs `task` with the queue held until the task itself ends.
    template <class T>
    QCoro::Task<T> hold(QCoro::Task<T> task) {
        ++m_pins;
        const auto unpin = qScopeGuard([this] { unpinned(); });
        if constexpr (std::is_void_v<T>)
            co_await std::move(task);
        else
            co_return co_await std::move(task);
    }

    bool busy() const { return m_holder || m_pins > 0; }

private:
    // Plain pointer only: see the compiler note in Async.h.
    struct TurnAwaiter {
        CoreSwitchQueue* queue;
        bool await_ready() const noexcept { return !queue->busy(); }
        void await_suspend(std::coroutine_handle<> h) { queue->m_waiters.push_back(h); }
        void await_resume() const noexcept {}
    };

    void unpinned();
    void wakeAll();

    bool m_holder = false;
    int m_pins = 0;
    quint64 m_latest = 0;
    std::deque<std::coroutine_handle<>> m_waiters;
};
