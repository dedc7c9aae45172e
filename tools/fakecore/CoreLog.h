/*
 * Writes timestamped log lines to stderr, all through line(), which takes the seconds from one
 * shared clock. That clock starts at its first use, so a program that wants times since its start
 * has to call clock() early.
 */
#pragma once

#include <QElapsedTimer>
#include <QString>

#include <cstdio>

// Log lines in the form the real core prints without colours: LEVEL[seconds since start] text.
namespace CoreLog {

inline QElapsedTimer& clock() {
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer;
}

inline void line(const char* level, const QString& text) {
    const qint64 seconds = clock().elapsed() / 1000;
    // Seconds are padded to four digits, so 7 becomes INFO[0007]. The text is filled in last, so a
    // "%1" inside it is left alone.
    const QByteArray out = QStringLiteral("%1[%2] %3\n")
                               .arg(QString::fromLatin1(level))
                               .arg(seconds, 4, 10, QLatin1Char('0'))
                               .arg(text)
                               .toUtf8();
    std::fwrite(out.constData(), 1, size_t(out.size()), stderr);
    std::fflush(stderr);
}

inline void info(const QString& text) { line("INFO", text); }
inline void warn(const QString& text) { line("WARN", text); }
inline void error(const QString& text) { line("ERROR", text); }
inline void fatal(const QString& text) { line("FATAL", text); }

} // namespace CoreLog
