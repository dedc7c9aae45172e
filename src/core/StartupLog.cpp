#include "StartupLog.h"

StartupLog::StartupLog(qint64 headBytes, qint64 tailBytes) : m_headBytes(headBytes), m_tailBytes(tailBytes) {}

bool StartupLog::start(const QString& path, QString* error) {
    m_file.close();
    m_path = path;
    m_size = 0;
    m_headEnd = -1;
    m_tailStart = -1;
    m_dropped = 0;
    if (!QFile::exists(path) || QFile::resize(path, 0)) return true;
    *error = QFile(path).errorString();
    return false;
}

bool StartupLog::ensureOpen(QString* error) {
    if (m_file.isOpen()) return true;
    m_file.setFileName(m_path);
    // Unbuffered: every append is one write, so a reader sees each line as soon as it is logged.
    if (!m_file.open(QIODevice::ReadWrite | QIODevice::Append | QIODevice::Unbuffered)) {
        *error = m_file.errorString();
        return false;
    }
    m_size = m_file.size();
    return true;
}

bool StartupLog::append(QByteArray lines, QString* error) {
    if (m_path.isEmpty() || lines.isEmpty()) return true;
    if (!ensureOpen(error)) return false;
    if (m_headEnd < 0 && m_size + lines.size() > m_headBytes) {
        // The head takes the whole lines that still fit, and is closed.
        const qsizetype room = qsizetype(m_headBytes - m_size);
        const qsizetype fits = room > 0 ? lines.lastIndexOf('\n', room - 1) + 1 : 0;
        if (fits > 0 && !write(lines.first(fits), error)) return false;
        m_headEnd = m_tailStart = m_size;
        lines.remove(0, fits);
        if (lines.isEmpty()) return true;
    }
    if (m_headEnd >= 0 && m_size + lines.size() > m_headEnd + m_tailBytes) return compact(lines, error);
    return write(lines, error);
}

bool StartupLog::write(const QByteArray& bytes, QString* error) {
    if (m_file.write(bytes) != bytes.size()) {
        *error = m_file.errorString();
        return false;
    }
    m_size += bytes.size();
    return true;
}

bool StartupLog::compact(const QByteArray& incoming, QString* error) {
    if (!m_file.seek(m_tailStart)) {
        *error = m_file.errorString();
        return false;
    }
    QByteArray tail = m_file.readAll() + incoming;
    const qsizetype keep = qsizetype(m_tailBytes / 2);
    qsizetype cut = tail.size() - keep;
    if (cut > 0 && tail.at(cut - 1) != '\n') {
        const qsizetype lineEnd = tail.indexOf('\n', cut);
        cut = lineEnd < 0 ? tail.size() : lineEnd + 1;
    }
    if (cut > 0) {
        m_dropped += cut;
        tail.remove(0, cut);
    }
    // Rewritten in place, so there is never a second copy of the log on disk; a crash in the
    // instant between cutting and writing loses only the kept tail.
    const QByteArray marker = dropLine();
    if (!m_file.resize(m_headEnd) || m_file.write(marker) != marker.size() || m_file.write(tail) != tail.size()) {
        *error = m_file.errorString();
        m_size = m_file.size();
        return false;
    }
    m_tailStart = m_headEnd + marker.size();
    m_size = m_tailStart + tail.size();
    return true;
}

QByteArray StartupLog::dropLine() const {
    return QByteArrayLiteral("[... ") + QByteArray::number(m_dropped) +
           QByteArrayLiteral(" bytes of output dropped here: this log keeps its beginning and its newest output ...]\n");
}
