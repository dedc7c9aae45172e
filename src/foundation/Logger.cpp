/*
 * Turns each Qt log message into one stamped, masked line for stderr and, once install() has
 * opened it, the log file. The Log functions go through a Qt logging category, so after install()
 * they meet Qt's own messages in handler(). One LogState holds the secrets, the file and the
 * cached stamp under a single mutex, while each thread keeps its held lines to itself. A secret
 * must be registered before a line with it is logged, as masking happens then.
 */
#include "Logger.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QMutex>
#include <QSet>

#include <cstdio>
#include <utility>

Q_LOGGING_CATEGORY(lcQuillnet, "quillnet")

namespace {

constexpr qint64 kRotateBytes = 2 * 1024 * 1024;

struct LogState {
    QMutex mutex;
    QSet<QString> secrets;
    QString path;
    QFile file;
    // The local time of the last line, kept for the lines of the same millisecond: a batch of
    // lines is logged within one, and each conversion to local time looks at the time zone file.
    qint64 stampedMs = -1;
    QString stamp;
};

// With the lock held.
const QString& stampNow(LogState& s) {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (now != s.stampedMs) {
        s.stampedMs = now;
        s.stamp = QDateTime::fromMSecsSinceEpoch(now).toString(Qt::ISODateWithMs);
    }
    return s.stamp;
}

// The open batches of this thread and the lines they hold back.
thread_local int t_batchDepth = 0;
thread_local QByteArray t_batched;

// Built on first use, so secrets can be registered before install().
LogState& state() {
    static LogState s;
    return s;
}

const char* levelName(QtMsgType type) {
    switch (type) {
    case QtDebugMsg: return "DEBUG";
    case QtInfoMsg: return "INFO";
    case QtWarningMsg: return "WARN";
    case QtCriticalMsg: return "ERROR";
    case QtFatalMsg: return "FATAL";
    }
    return "?";
}

// Call with the lock held. No secret is empty, because registerSecret() drops short ones;
// replacing an empty string would put *** between the characters.
QString maskLocked(QString line, const QSet<QString>& secrets) {
    for (const QString& secret : secrets) line.replace(secret, QStringLiteral("***"));
    return line;
}

// Runs after a write, so the last write can carry the file past the limit: 2,097,000 bytes plus
// 500 make 2,097,500, over 2,097,152, and the file becomes .1. The old .1 goes first because
// QFile::rename() does not overwrite.
void rotateIfNeeded(LogState& s) {
    if (s.file.size() < kRotateBytes) return;
    s.file.close();
    QFile::remove(s.path + QStringLiteral(".1"));
    QFile::rename(s.path, s.path + QStringLiteral(".1"));
    s.file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
}

// With the lock held.
void writeOut(LogState& s, const QByteArray& bytes) {
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    if (s.file.isOpen()) {
        s.file.write(bytes);
        s.file.flush();
        rotateIfNeeded(s);
    }
}

void handler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    LogState& s = state();
    QMutexLocker lock(&s.mutex);
    const QString category = QString::fromLatin1(context.category ? context.category : "default");
    const QString line = QStringLiteral("%1 %2 [%3] %4\n")
                             .arg(stampNow(s),
                                  QString::fromLatin1(levelName(type)), category,
                                  maskLocked(message, s.secrets));
    // A fatal line is not held back: abort() runs no destructors, so the batch would never be
    // written.
    if (t_batchDepth > 0 && type != QtFatalMsg) {
        t_batched += line.toUtf8();
        return;
    }
    // What the batch holds goes first: the lines keep their order.
    writeOut(s, std::exchange(t_batched, {}) + line.toUtf8());
    if (type == QtFatalMsg) std::abort();
}

} // namespace

namespace Log {

// Without noquote() Qt would put quotes around the text and escape it.
void debug(const QString& message) { qCDebug(lcQuillnet).noquote() << message; }
void info(const QString& message) { qCInfo(lcQuillnet).noquote() << message; }
void warning(const QString& message) { qCWarning(lcQuillnet).noquote() << message; }
void error(const QString& message) { qCCritical(lcQuillnet).noquote() << message; }

void install(const QString& dir) {
    {
        LogState& s = state();
        QMutexLocker lock(&s.mutex);
        QDir().mkpath(dir);
        s.path = QDir(dir).filePath(QStringLiteral("quillnet.log"));
        s.file.close();
        s.file.setFileName(s.path);
        if (!s.file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
            std::fprintf(stderr, "cannot open the developer log %s\n", qPrintable(s.path));
    }
    // Installed even when the open failed; lines then go to stderr alone.
    qInstallMessageHandler(handler);
}

QString filePath() {
    QMutexLocker lock(&state().mutex);
    return state().path;
}

void registerSecret(const QString& secret) {
    if (secret.size() < 8) return; // short values would mask ordinary words
    QMutexLocker lock(&state().mutex);
    state().secrets.insert(secret);
}

Batch::Batch() { ++t_batchDepth; }

// Only the outermost batch writes: with two nested, the inner end takes the depth from 2 to 1 and
// returns.
Batch::~Batch() {
    if (--t_batchDepth > 0 || t_batched.isEmpty()) return;
    LogState& s = state();
    QMutexLocker lock(&s.mutex);
    writeOut(s, std::exchange(t_batched, {}));
}

QString mask(QString line) {
    QMutexLocker lock(&state().mutex);
    return maskLocked(std::move(line), state().secrets);
}

} // namespace Log
