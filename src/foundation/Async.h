#pragma once

#include "Timing.h"

#include <QString>
#include <QTimer>

#include <QCoroTask>
#include <QCoroTimer>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>

namespace Async {

// Waits a nominal delay of the client (scaled for tests, see Timing). The waits are the spacing
// of retries and polls, so they run on a precise timer: a coarse one may end up to 5 % early.
inline QCoro::Task<> sleep(int nominalMs) {
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    timer.start(Timing::duration(nominalMs));
    co_await timer;
}

// Raised when a wait under withTimeout runs out. what() is the caller's message.
class TimeoutError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace detail {
template <class T>
struct TimeoutState {
    bool done = false;
    bool timedOut = false;
    std::optional<T> value;
    std::exception_ptr error;
    std::coroutine_handle<> waiter;

    void wake() {
        if (auto h = std::exchange(waiter, {})) h.resume();
    }
};
template <>
struct TimeoutState<void> {
    bool done = false;
    bool timedOut = false;
    std::exception_ptr error;
    std::coroutine_handle<> waiter;

    void wake() {
        if (auto h = std::exchange(waiter, {})) h.resume();
    }
};

// Holds a plain pointer (see the compiler note above): the awaiting coroutine owns the state.
template <class T>
struct StateAwaiter {
    TimeoutState<T>* state;
    bool await_ready() const noexcept { return state->done || state->timedOut; }
    void await_suspend(std::coroutine_handle<> h) noexcept { state->waiter = h; }
    void await_resume() const noexcept {}
};

template <class T>
void armTimer(int ms, std::shared_ptr<TimeoutState<T>> state) {
    QTimer::singleShot(ms, [state] {
        if (state->done) return;
        state->timedOut = true;
        state->wake();
    });
}

template <class T>
QCoro::Task<> runInto(QCoro::Task<T> task, std::shared_ptr<TimeoutState<T>> state) {
    try {
        if constexpr (std::is_void_v<T>)
            co_await std::move(task);
        else
            state->value.emplace(co_await std::move(task));
    } catch (...) {
        state->error = std::current_exception();
    }
    state->done = true;
    state->wake();
}
} // namespace detail

// Waits for `task` at most `nominalMs` (a limit on another party, see Timing). On time-out
// `onTimeout` runs and TimeoutError is raised, but the task itself is not cancelled: it runs on,
// and what it does later stands.
template <class T, class OnTimeout>
QCoro::Task<T> withTimeout(QCoro::Task<T> task, int nominalMs, QString message, OnTimeout onTimeout) {
    auto state = std::make_shared<detail::TimeoutState<T>>();
    detail::runInto<T>(std::move(task), state);
    if (!state->done) detail::armTimer<T>(Timing::limit(nominalMs), state);
    co_await detail::StateAwaiter<T>{state.get()};
    if (!state->done) {
        onTimeout();
        throw TimeoutError(message.toStdString());
    }
    if (state->error) std::rethrow_exception(state->error);
    if constexpr (!std::is_void_v<T>) co_return std::move(*state->value);
}

template <class T>
QCoro::Task<T> withTimeout(QCoro::Task<T> task, int nominalMs, QString message) {
    return withTimeout(std::move(task), nominalMs, std::move(message), [] {});
}

} // namespace Async
