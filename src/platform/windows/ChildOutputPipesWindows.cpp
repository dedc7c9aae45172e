/*
 * Carries a child's standard output and error to the parent over two anonymous pipes, index 0 for
 * output and 1 for error. create() builds them and prepares the process before it starts,
 * childStarted() must follow once the child runs, and read() then polls one stream until bytes,
 * its end or wake(). Release closes whichever ends are still open.
 */
#include "ChildOutputPipes.h"

#include <QProcess>

#include <algorithm>
#include <array>
#include <atomic>

#include <windows.h>

namespace {
// Room for a burst between two turns of a reader thread.
constexpr DWORD kPipeBytes = 1 << 20;
// An anonymous pipe cannot be waited on together with a wake-up, so a reader looks this often.
constexpr DWORD kLookMs = 10;

void closeHandle(HANDLE& handle) {
    if (handle) CloseHandle(handle);
    handle = nullptr;
}
} // namespace

struct Platform::ChildOutput::Pipes {
    std::array<HANDLE, 2> readEnds{nullptr, nullptr};
    std::array<HANDLE, 2> writeEnds{nullptr, nullptr};
    std::atomic<bool> woken{false};
};

namespace Platform::pipes {

void Release::operator()(ChildOutput::Pipes* pipes) const {
    for (HANDLE& handle : pipes->readEnds) closeHandle(handle);
    for (HANDLE& handle : pipes->writeEnds) closeHandle(handle);
    delete pipes;
}

Handle create(QProcess* process, QString* error) {
    Handle pipes(new ChildOutput::Pipes);
    SECURITY_ATTRIBUTES inherit{};
    inherit.nLength = sizeof inherit;
    inherit.bInheritHandle = TRUE;
    for (int stream = 0; stream < 2; ++stream) {
        if (!CreatePipe(&pipes->readEnds[stream], &pipes->writeEnds[stream], &inherit, kPipeBytes)) {
            *error = QStringLiteral("cannot create a pipe (error %1)").arg(GetLastError());
            return nullptr;
        }
        SetHandleInformation(pipes->readEnds[stream], HANDLE_FLAG_INHERIT, 0); // only the writing ends go to the child
    }
    // The null device keeps Qt from making pipes of its own; the modifier swaps in these writing
    // ends when the process is launched, so they must still be open then.
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->setCreateProcessArgumentsModifier([out = pipes->writeEnds[0], err = pipes->writeEnds[1]](QProcess::CreateProcessArguments* args) {
        args->startupInfo->dwFlags |= STARTF_USESTDHANDLES;
        args->startupInfo->hStdOutput = out;
        args->startupInfo->hStdError = err;
        args->inheritHandles = true;
    });
    return pipes;
}

// While the parent keeps a writing end open the pipe never breaks, and read() would never report
// the end.
void childStarted(ChildOutput::Pipes& pipes) {
    for (HANDLE& handle : pipes.writeEnds) closeHandle(handle);
}

// Returns -1 once woken, 0 at the end or on failure, otherwise the bytes read.
qint64 read(ChildOutput::Pipes& pipes, int stream, char* buffer, qint64 size) {
    for (;;) {
        if (pipes.woken) return -1;
        DWORD available = 0;
        if (!PeekNamedPipe(pipes.readEnds[stream], nullptr, 0, nullptr, &available, nullptr)) return 0; // ended
        if (available == 0) {
            Sleep(kLookMs);
            continue;
        }
        DWORD got = 0;
        // Asking for no more than is waiting keeps ReadFile from blocking: with 5000 bytes waiting
        // and room for 4096, 904 stay for the next call.
        if (!ReadFile(pipes.readEnds[stream], buffer, DWORD(std::min<qint64>(size, available)), &got, nullptr)) return 0;
        return qint64(got);
    }
}

void wake(ChildOutput::Pipes& pipes) { pipes.woken = true; }

} // namespace Platform::pipes
