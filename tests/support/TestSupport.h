#pragma once

#include <QCoroTask>
#include <QString>
#include <QTest>

#include <functional>

namespace TestSupport {

// Runs the event loop until the task completes (tests only).
template <class T>
T await(QCoro::Task<T>&& task) {
    return QCoro::waitFor(std::move(task));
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
