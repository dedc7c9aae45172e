#include "ChildOutputPipes.h"

#include <QProcess>

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {
// Room for a burst between two turns of a reader thread; a smaller pipe only makes a flood
// wait sooner.
constexpr int kPipeBytes = 1 << 20;

void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}
} // namespace

struct Platform::ChildOutput::Pipes {
    std::array<int, 2> readEnds{-1, -1};
    std::array<int, 2> writeEnds{-1, -1};
    int wakeFd = -1; // readable once wake() was called; never read, so it stays readable
};

namespace Platform::pipes {

void Release::operator()(ChildOutput::Pipes* pipes) const {
    for (int& fd : pipes->readEnds) closeFd(fd);
    for (int& fd : pipes->writeEnds) closeFd(fd);
    closeFd(pipes->wakeFd);
    delete pipes;
}

Handle create(QProcess* process, QString* error) {
    Handle pipes(new ChildOutput::Pipes);
    pipes->wakeFd = ::eventfd(0, EFD_CLOEXEC);
    if (pipes->wakeFd < 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return nullptr;
    }
    for (int stream = 0; stream < 2; ++stream) {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) {
            *error = QString::fromLocal8Bit(std::strerror(errno));
            return nullptr;
        }
        pipes->readEnds[stream] = ends[0];
        pipes->writeEnds[stream] = ends[1];
        ::fcntl(ends[0], F_SETPIPE_SZ, kPipeBytes);
    }
    // QProcess makes no pipes of its own; in the child, after QProcess has set up the standard
    // streams, ours replace them (dup2 leaves the copies open across exec).
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->setChildProcessModifier([out = pipes->writeEnds[0], err = pipes->writeEnds[1]] {
        ::dup2(out, STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
    });
    return pipes;
}

void childStarted(ChildOutput::Pipes& pipes) {
    for (int& fd : pipes.writeEnds) closeFd(fd);
}

qint64 read(ChildOutput::Pipes& pipes, int stream, char* buffer, qint64 size) {
    for (;;) {
        pollfd waits[2] = {{pipes.readEnds[stream], POLLIN, 0}, {pipes.wakeFd, POLLIN, 0}};
        if (::poll(waits, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (waits[1].revents != 0) return -1;
        const ssize_t got = ::read(pipes.readEnds[stream], buffer, size_t(size));
        if (got < 0 && errno == EINTR) continue;
        return got < 0 ? 0 : got; // a broken stream counts as ended
    }
}

void wake(ChildOutput::Pipes& pipes) {
    const quint64 one = 1;
    [[maybe_unused]] const ssize_t written = ::write(pipes.wakeFd, &one, sizeof one);
}

} // namespace Platform::pipes
