#pragma once

#include <QCoroTask>
#include <QString>
#include <QTest>

#include <cstddef>
#include <exception>
#include <functional>
#include <source_location>
#include <string>
#include <type_traits>

namespace TestSupport {

// What the test is waiting for while an object of this class lives. The test main's deadline
// prints it when a test runs too long, so a hang names its wait.
class Waiting {
public:
    explicit Waiting(std::string what);
    ~Waiting();
    Waiting(const Waiting&) = delete;
    Waiting& operator=(const Waiting&) = delete;
};
// The innermost wait now running and since when, or the last one that ended; for the deadline.
std::string describeWaits();
// A place in a test's source, as "File.cpp:42".
std::string where(const std::source_location& location);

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
T await(QCoro::Task<T>&& task, const std::source_location location = std::source_location::current()) {
    const Waiting waiting("a task awaited at " + where(location));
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

// Runs the event loop until `done` holds or `timeoutMs` of real time passed. The limit is
// about the machine, not the code under test: a loaded machine may take seconds for what an
// idle one does at once, and a wait that succeeds costs no more for a wide limit.
inline constexpr int kWaitLimitMs = 30'000;
bool waitUntil(const std::function<bool()>& done, int timeoutMs = kWaitLimitMs,
               std::source_location location = std::source_location::current());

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
