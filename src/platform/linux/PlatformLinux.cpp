#include "Platform.h"

#include "Logger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSet>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The target of a link under /proc; empty when it cannot be read (another user's process,
// a process that is gone).
QString linkTarget(const QString& path) {
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink(QFile::encodeName(path).constData(), buffer, sizeof buffer);
    return length > 0 ? QFile::decodeName(QByteArray(buffer, int(length))) : QString();
}

bool isZombie(const QString& pidDir) {
    QFile status(pidDir + QStringLiteral("/status"));
    return status.open(QIODevice::ReadOnly) && status.readAll().contains("State:\tZ");
}

// The ids of the current user's live processes, this one excepted, with their /proc folders.
QList<std::pair<pid_t, QString>> ownProcesses(QString* error) {
    QList<std::pair<pid_t, QString>> found;
    QDir proc(QStringLiteral("/proc"));
    if (!proc.exists()) {
        if (error) *error = QStringLiteral("/proc is not available");
        return found;
    }
    const uid_t me = ::getuid();
    const pid_t self = ::getpid();
    for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        const pid_t pid = entry.toInt(&numeric);
        if (!numeric || pid == self) continue;
        const QString dir = proc.filePath(entry);
        struct stat info {};
        if (::stat(QFile::encodeName(dir).constData(), &info) != 0 || info.st_uid != me) continue;
        found.append({pid, dir});
    }
    return found;
}

// The ids of the current user's live processes that run `executable`. The kernel names the
// file a process runs; when that file was replaced while it ran (an update), it adds
// " (deleted)" to the same path, and the process is still one of this installation's.
QList<pid_t> ownProcessesRunning(const QString& executable, QString* error) {
    QList<pid_t> found;
    const QFileInfo file(executable);
    if (!file.isAbsolute()) return found; // not found anywhere: nothing can be running it
    const QString path = file.canonicalFilePath().isEmpty() ? file.absoluteFilePath() : file.canonicalFilePath();
    const QString replaced = path + QStringLiteral(" (deleted)");
    for (const auto& [pid, dir] : ownProcesses(error)) {
        const QString runs = linkTarget(dir + QStringLiteral("/exe"));
        if ((runs == path || runs == replaced) && !isZombie(dir)) found << pid;
    }
    return found;
}

// The socket inodes on local TCP `port` of 127.0.0.1 or of every address, from the kernel's
// socket tables (/proc/net/tcp and tcp6: "sl local rem st ... uid timeout inode").
QSet<QByteArray> socketInodes(quint16 port) {
    static const QSet<QByteArray> blocking{
        "0100007F", "00000000",                                          // 127.0.0.1, 0.0.0.0
        "00000000000000000000000000000000", "0000000000000000FFFF00000100007F"}; // ::, ::ffff:127.0.0.1
    const QByteArray wanted = QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    QSet<QByteArray> inodes;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile file(QString::fromLatin1(table));
        if (!file.open(QIODevice::ReadOnly)) continue;
        file.readLine(); // the header
        while (!file.atEnd()) {
            const QList<QByteArray> fields = file.readLine().simplified().split(' ');
            if (fields.size() < 10) continue;
            const QList<QByteArray> local = fields.at(1).split(':');
            if (local.size() != 2 || local.at(1) != wanted || !blocking.contains(local.at(0))) continue;
            if (fields.at(9) != "0") inodes.insert(fields.at(9)); // 0: a closing socket of nobody
        }
    }
    return inodes;
}

} // namespace

namespace Platform {

QString coreExecutableName() { return QStringLiteral("libcore"); }

QString privateFolder(const QString& clientDir) {
    return QDir::cleanPath(QDir(clientDir).filePath(QStringLiteral(QUILLNET_PRIVATE_DIR_FROM_BIN)));
}

int killByExecutable(const QString& executable, QString* error) {
    QString failure;
    const QList<pid_t> pids = ownProcessesRunning(executable, &failure);
    if (!failure.isEmpty()) {
        if (error) *error = failure;
        return -1;
    }
    int ended = 0;
    for (const pid_t pid : pids) {
        if (::kill(pid, SIGKILL) == 0) ++ended;
        else if (errno != ESRCH) Log::warning(QStringLiteral("cannot end process %1: %2").arg(pid).arg(QString::fromLocal8Bit(std::strerror(errno))));
    }
    if (ended > 0) Log::info(QStringLiteral("ended %1 process(es) running %2").arg(ended).arg(executable));
    return ended;
}

bool isExecutableRunning(const QString& executable) { return !ownProcessesRunning(executable, nullptr).isEmpty(); }

std::optional<PortOwner> portOwner(quint16 port) {
    const QSet<QByteArray> inodes = socketInodes(port);
    if (inodes.isEmpty()) return std::nullopt;
    // Only the user's own processes (all of them for the administrator) show their open files.
    QDir proc(QStringLiteral("/proc"));
    for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric) continue;
        const QString dir = proc.filePath(entry);
        const QDir fds(dir + QStringLiteral("/fd"));
        for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
            const QString target = linkTarget(fds.filePath(fd));
            if (!target.startsWith(QLatin1String("socket:[")) || !inodes.contains(target.mid(8).chopped(1).toLatin1())) continue;
            PortOwner owner;
            owner.pid = pid;
            owner.executable = linkTarget(dir + QStringLiteral("/exe"));
            if (owner.executable.endsWith(QLatin1String(" (deleted)"))) owner.executable.chop(10);
            owner.name = QFileInfo(owner.executable).fileName();
            if (owner.name.isEmpty()) {
                QFile comm(dir + QStringLiteral("/comm"));
                if (comm.open(QIODevice::ReadOnly)) owner.name = QString::fromUtf8(comm.readAll()).trimmed();
            }
            return owner;
        }
    }
    return std::nullopt;
}

} // namespace Platform
