#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// The start-up log file, bounded for long runs. A busy core keeps writing for as long as it
// runs, so the file keeps its first part (the start-up itself, which is what it is read for)
// and the newest output; whatever lies between is replaced by one line saying how much was
// dropped. The file stays open: reopening it for every chunk of core output would cost more
// than the write.
class StartupLog {
public:
    // 1 MiB holds many start-ups of a core at info level; a tail between 2 and 4 MiB holds the
    // last minutes of a core reporting 200 connections a second. At most 5 MiB and the drop
    // line are on disk.
    static constexpr qint64 kHeadBytes = 1 << 20;
    static constexpr qint64 kTailBytes = 4 << 20;

    explicit StartupLog(qint64 headBytes = kHeadBytes, qint64 tailBytes = kTailBytes);

    // Starts the log at `path` afresh: an existing file is emptied (each run has its own log).
    // A file that cannot be created yet (its folder is missing) is created by the next append.
    bool start(const QString& path, QString* error);
    bool isStarted() const { return !m_path.isEmpty(); }
    QString path() const { return m_path; }

    // Appends whole lines (each ending in a line feed).
    bool append(QByteArray lines, QString* error);

private:
    bool ensureOpen(QString* error);
    bool write(const QByteArray& bytes, QString* error);
    // Drops the oldest part of the tail so that it and `incoming` fit in half the tail bound.
    bool compact(const QByteArray& incoming, QString* error);
    QByteArray dropLine() const;

    qint64 m_headBytes;
    qint64 m_tailBytes;
    QString m_path;
    QFile m_file;
    qint64 m_size = 0;
    qint64 m_headEnd = -1;   // where the kept head ends, once it is full
    qint64 m_tailStart = -1; // where the kept tail begins (after the drop line, when there is one)
    qint64 m_dropped = 0;    // bytes dropped so far
};
