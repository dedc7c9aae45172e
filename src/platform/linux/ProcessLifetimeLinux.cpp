#include "Platform.h"

#include "Logger.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The signal handler may only write to a descriptor; the event loop reads the other end.
int requestEnds[2] = {-1, -1};

void onSignal(int signal) {
    const int saved = errno;
    const char number = char(signal);
    // Non-blocking: with requests already waiting, one more changes nothing.
    [[maybe_unused]] const ssize_t written = ::write(requestEnds[1], &number, 1);
    errno = saved;
}

QString signalName(int signal) {
    switch (signal) {
    case SIGTERM: return QStringLiteral("SIGTERM");
    case SIGINT: return QStringLiteral("SIGINT");
    default: return QStringLiteral("signal %1").arg(signal);
    }
}

} // namespace

namespace Platform {

void onQuitRequest(std::function<void(const QString& request)> quit) {
    if (requestEnds[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, requestEnds) != 0) {
        Log::error(QStringLiteral("no quit on SIGTERM/SIGINT: no socket pair: ") + QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    auto* notifier = new QSocketNotifier(requestEnds[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [quit = std::move(quit)] {
        char numbers[16];
        const ssize_t got = ::read(requestEnds[0], numbers, sizeof numbers);
        for (ssize_t i = 0; i < got; ++i) quit(signalName(numbers[i]));
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT}) ::sigaction(signal, &action, nullptr);
}

void endWithClient(QProcess* process) {
    const pid_t client = ::getpid();
    process->setChildProcessModifier([before = process->childProcessModifier(), client] {
        if (before) before();
        // SIGTERM rather than a kill: a core ended in order puts the desktop's proxy setting back.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // A client that died before the line above sends nothing: then the child never starts.
        if (::getppid() != client) ::_exit(127);
    });
}

} // namespace Platform
