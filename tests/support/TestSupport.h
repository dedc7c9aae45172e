#pragma once

#include <QCoroTask>
#include <QString>
#include <QTest>

#include <exception>
#include <functional>
#include <type_traits>

namespace TestSupport {

namespace detail {
template <class T>
QCoro::Task<T> capture(QCoro::Task<T> task, std::exception_ptr* error) {
    try {
        co_return co_await std::move(task);
    } catch (...) {
        *error = std::current_exception();
    }
    if constexpr (!std::is_void_v<T>) co_return T{};
}
} // namespace detail

// Runs the event loop until the task completes and hands back its result or rethrows its
// failure (QCoro's own waitFor never returns when the task throws). Tests only.
template <class T>
T await(QCoro::Task<T>&& task) {
    std::exception_ptr error;
    if constexpr (std::is_void_v<T>) {
        QCoro::waitFor(detail::capture(std::move(task), &error));
        if (error) std::rethrow_exception(error);
    } else {
        T result = QCoro::waitFor(detail::capture(std::move(task), &error));
        if (error) std::rethrow_exception(error);
        return result;
    }
}

// Runs the event loop until `done` holds or `timeoutMs` of real time passed.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 5000);

// Lets the event loop run for `ms` of real time.
void spin(int ms);

// The temporary home of this test process (data folder, logs).
QString homeDir();
QString dataDir();

// A built program of this project (bin folder).
QString binPath(const QString& name);

} // namespace TestSupport
