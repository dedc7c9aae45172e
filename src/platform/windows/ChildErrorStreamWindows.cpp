#include "Platform.h"

#include <QProcess>
#include <QTimer>

#include <utility>

#include <windows.h>

namespace Platform {

namespace {
// Room for a second of a very busy core between two reads, so that the core never waits on
// its own log output while the parent takes its time.
constexpr DWORD kPipeBytes = 1 << 20;
// An anonymous pipe has no readiness notice here, so arrival is looked for this often.
constexpr int kArrivalPollMs = 100;
} // namespace

struct ChildErrorStream::Pipe {
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    bool ended = false;
    QTimer poll;
    std::function<void()> arrived;

    ~Pipe() {
        if (readEnd) CloseHandle(readEnd);
        if (writeEnd) CloseHandle(writeEnd);
    }
    // Bytes waiting; -1 once the child and every copy of its stream are gone.
    qint64 waiting() const {
        DWORD available = 0;
        return PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr) ? qint64(available) : -1;
    }
};

ChildErrorStream::ChildErrorStream() = default;
ChildErrorStream::~ChildErrorStream() = default;

bool ChildErrorStream::attach(QProcess* process, QString* error) {
    SECURITY_ATTRIBUTES inherit{};
    inherit.nLength = sizeof inherit;
    inherit.bInheritHandle = TRUE;
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, kPipeBytes)) {
        *error = QStringLiteral("cannot create a pipe (error %1)").arg(GetLastError());
        return false;
    }
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0); // only the writing end goes to the child
    m_pipe = std::make_unique<Pipe>();
    m_pipe->readEnd = readEnd;
    m_pipe->writeEnd = writeEnd;
    m_pipe->poll.setInterval(kArrivalPollMs);
    QObject::connect(&m_pipe->poll, &QTimer::timeout, [pipe = m_pipe.get()] {
        const qint64 waiting = pipe->waiting();
        if (waiting == 0) return;
        if (waiting < 0) pipe->ended = true;
        pipe->poll.stop();
        if (auto arrived = std::exchange(pipe->arrived, nullptr)) arrived();
    });
    process->setStandardErrorFile(QProcess::nullDevice());
    process->setCreateProcessArgumentsModifier([writeEnd](QProcess::CreateProcessArguments* args) {
        args->startupInfo->dwFlags |= STARTF_USESTDHANDLES;
        args->startupInfo->hStdError = writeEnd;
        args->inheritHandles = true;
    });
    return true;
}

void ChildErrorStream::childStarted() {
    if (!m_pipe || !m_pipe->writeEnd) return;
    CloseHandle(m_pipe->writeEnd);
    m_pipe->writeEnd = nullptr;
}

void ChildErrorStream::notifyOnce(std::function<void()> arrived) {
    if (!m_pipe || m_pipe->ended) return;
    m_pipe->arrived = std::move(arrived);
    m_pipe->poll.start();
}

QByteArray ChildErrorStream::readAll() {
    QByteArray all;
    if (!m_pipe || m_pipe->ended) return all;
    for (;;) {
        const qint64 waiting = m_pipe->waiting();
        if (waiting < 0) m_pipe->ended = true;
        if (waiting <= 0) return all;
        const qsizetype at = all.size();
        all.resize(at + qsizetype(waiting));
        DWORD got = 0;
        if (!ReadFile(m_pipe->readEnd, all.data() + at, DWORD(waiting), &got, nullptr)) {
            m_pipe->ended = true;
            got = 0;
        }
        all.resize(at + qsizetype(got));
        if (got == 0) return all;
    }
}

} // namespace Platform
