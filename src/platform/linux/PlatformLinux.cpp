#include "Platform.h"

#include "Logger.h"

#include <QDir>
#include <QFile>
#include <QList>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The kernel keeps at most 15 bytes of a process name in /proc/<pid>/comm.
constexpr int kCommLength = 15;

QString processName(const QString& pidDir) {
    QFile comm(pidDir + QStringLiteral("/comm"));
    if (!comm.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(comm.readAll()).trimmed();
}

bool isZombie(const QString& pidDir) {
    QFile status(pidDir + QStringLiteral("/status"));
    return status.open(QIODevice::ReadOnly) && status.readAll().contains("State:\tZ");
}

// The ids of the current user's live processes named `imageName`, this process excepted;
// empty with `error` set when /proc cannot be read.
QList<pid_t> ownProcessesNamed(const QString& imageName, QString* error) {
    QList<pid_t> found;
    QDir proc(QStringLiteral("/proc"));
    if (!proc.exists()) {
        if (error) *error = QStringLiteral("/proc is not available");
        return found;
    }
    const uid_t me = ::getuid();
    const pid_t self = ::getpid();
    const QString wanted = imageName.left(kCommLength);
    for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        const pid_t pid = entry.toInt(&numeric);
        if (!numeric || pid == self) continue;
        const QString dir = proc.filePath(entry);
        struct stat info {};
        if (::stat(QFile::encodeName(dir).constData(), &info) != 0 || info.st_uid != me) continue;
        if (processName(dir) != wanted || isZombie(dir)) continue;
        found << pid;
    }
    return found;
}

} // namespace

namespace Platform {

QString coreExecutableName() { return QStringLiteral("libcore"); }

bool killByImageName(const QString& imageName, QString* error) {
    QString failure;
    const QList<pid_t> pids = ownProcessesNamed(imageName, &failure);
    if (!failure.isEmpty()) {
        if (error) *error = failure;
        return false;
    }
    int ended = 0;
    for (const pid_t pid : pids) {
        if (::kill(pid, SIGKILL) == 0) ++ended;
        else if (errno != ESRCH) Log::warning(QStringLiteral("cannot end process %1: %2").arg(pid).arg(QString::fromLocal8Bit(std::strerror(errno))));
    }
    if (ended > 0) Log::info(QStringLiteral("ended %1 process(es) named %2").arg(ended).arg(imageName));
    return true;
}

bool isImageRunning(const QString& imageName) { return !ownProcessesNamed(imageName, nullptr).isEmpty(); }

} // namespace Platform
