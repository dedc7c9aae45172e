#include "Platform.h"

#include "Logger.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QProcess>

#include <windows.h>

namespace {

std::function<void(const QString&)>& quitSlot() {
    static std::function<void(const QString&)> quit;
    return quit;
}

// Runs on a thread of the system's own; the request is handed to the event loop.
BOOL WINAPI onConsoleEvent(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    const QString name = event == CTRL_C_EVENT ? QStringLiteral("Ctrl+C") : QStringLiteral("Ctrl+Break");
    QMetaObject::invokeMethod(QCoreApplication::instance(), [name] {
        if (quitSlot()) quitSlot()(name);
    }, Qt::QueuedConnection);
    return TRUE;
}

// A job that ends every process in it when its last handle closes; the client holds that
// handle until the system takes it back at the client's end, however it ends.
HANDLE clientJob() {
    static const HANDLE job = [] {
        HANDLE created = CreateJobObjectW(nullptr, nullptr);
        if (!created) return HANDLE(nullptr);
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (!SetInformationJobObject(created, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
            CloseHandle(created);
            return HANDLE(nullptr);
        }
        return created;
    }();
    return job;
}

} // namespace

namespace Platform {

// Logging off and shutting down reach a windowed program as window messages, which Qt turns
// into an orderly end; a console's Ctrl+C and Ctrl+Break come here.
void onQuitRequest(std::function<void(const QString& request)> quit) {
    quitSlot() = std::move(quit);
    if (!SetConsoleCtrlHandler(onConsoleEvent, TRUE))
        Log::warning(QStringLiteral("no quit on Ctrl+C: SetConsoleCtrlHandler failed (%1)").arg(GetLastError()));
}

// Windows has no signal to end a process in order when its parent dies: the job ends it outright.
void endWithClient(QProcess* process) {
    QObject::connect(process, &QProcess::started, process, [process] {
        HANDLE job = clientJob();
        HANDLE child = OpenProcess(PROCESS_SET_QUOTA | PROCESS_TERMINATE, FALSE, DWORD(process->processId()));
        if (!job || !child || !AssignProcessToJobObject(job, child))
            Log::warning(QStringLiteral("the core is not tied to the client's end (%1)").arg(GetLastError()));
        if (child) CloseHandle(child);
    });
}

} // namespace Platform
