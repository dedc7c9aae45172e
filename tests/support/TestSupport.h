#pragma once

#include <QCoroTask>
#include <QString>
#include <QTest>

#include <cstddef>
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

// Heap bytes in use by the whole process.
std::size_t heapInUse();

// The temporary home of this test process (data folder, logs).
QString homeDir();
QString dataDir();

// A built program of this project (bin folder).
QString binPath(const QString& name);

// Runs gsettings to its end and gives its output. The test main keeps the settings in a file of
// the test's own home (GSETTINGS_BACKEND=keyfile), never the desktop's.
QString gsettings(const QStringList& args);
// GNOME's proxy setting as "mode host:port", e.g. "'manual' '127.0.0.1':17890", and a way to
// set it as the core or a user would.
QString desktopProxy();
void setDesktopProxy(const QString& mode, const QString& host, int port);

} // namespace TestSupport
