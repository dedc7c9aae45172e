#include "Platform.h"

#include <QProcess>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace Platform {

namespace {
// Room for a second of a very busy core between two reads, so that the core never waits on
// its own log output while the parent takes its time.
constexpr int kPipeBytes = 1 << 20;
} // namespace

struct ChildErrorStream::Pipe {
    int readEnd = -1;
    int writeEnd = -1;
    bool ended = false;
    std::unique_ptr<QSocketNotifier> notifier;
    std::function<void()> arrived;

    ~Pipe() {
        notifier.reset();
        if (readEnd >= 0) ::close(readEnd);
        if (writeEnd >= 0) ::close(writeEnd);
    }
    void closeWriteEnd() {
        if (writeEnd >= 0) ::close(writeEnd);
        writeEnd = -1;
    }
};

ChildErrorStream::ChildErrorStream() = default;
ChildErrorStream::~ChildErrorStream() = default;

bool ChildErrorStream::attach(QProcess* process, QString* error) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    m_pipe = std::make_unique<Pipe>();
    m_pipe->readEnd = ends[0];
    m_pipe->writeEnd = ends[1];
    ::fcntl(ends[0], F_SETFL, ::fcntl(ends[0], F_GETFL) | O_NONBLOCK);
    ::fcntl(ends[0], F_SETPIPE_SZ, kPipeBytes); // a smaller pipe only makes a flood wait sooner
    m_pipe->notifier = std::make_unique<QSocketNotifier>(ends[0], QSocketNotifier::Read);
    m_pipe->notifier->setEnabled(false);
    QObject::connect(m_pipe->notifier.get(), &QSocketNotifier::activated, [pipe = m_pipe.get()] {
        pipe->notifier->setEnabled(false);
        if (auto arrived = std::exchange(pipe->arrived, nullptr)) arrived();
    });
    // QProcess makes no pipe of its own; in the child, after QProcess has set up the standard
    // streams, ours replaces the error stream (dup2 leaves the copy open across exec).
    process->setStandardErrorFile(QProcess::nullDevice());
    process->setChildProcessModifier([writeEnd = ends[1]] { ::dup2(writeEnd, STDERR_FILENO); });
    return true;
}

void ChildErrorStream::childStarted() {
    if (m_pipe) m_pipe->closeWriteEnd();
}

void ChildErrorStream::notifyOnce(std::function<void()> arrived) {
    if (!m_pipe || m_pipe->ended) return;
    m_pipe->arrived = std::move(arrived);
    m_pipe->notifier->setEnabled(true);
}

QByteArray ChildErrorStream::readAll() {
    QByteArray all;
    if (!m_pipe || m_pipe->ended) return all;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(m_pipe->readEnd, buffer, sizeof buffer);
        if (got > 0) {
            all.append(buffer, qsizetype(got));
        } else if (got < 0 && errno == EINTR) {
            continue;
        } else {
            // Nothing more for now (EAGAIN), or the child and every copy of its stream are gone.
            if (got == 0 || errno != EAGAIN) m_pipe->ended = true;
            return all;
        }
    }
}

} // namespace Platform
