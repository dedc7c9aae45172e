#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>

#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's own count (g++ ships no header for it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace TestSupport {

bool waitUntil(const std::function<bool()>& done, int timeoutMs) { return QTest::qWaitFor(done, timeoutMs); }

void spin(int ms) { QTest::qWait(ms); }

// The sanitizer's allocator keeps its own books (freed blocks wait in its quarantine, so the
// resident size says little there); glibc's are read otherwise.
std::size_t heapInUse() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

QString homeDir() { return qEnvironmentVariable("QUILLNET_TEST_HOME"); }

QString dataDir() { return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation); }

QString binPath(const QString& name) { return QDir(QStringLiteral(QUILLNET_BIN_DIR)).filePath(name); }

QString gsettings(const QStringList& args) {
    QProcess tool;
    tool.start(QStringLiteral("gsettings"), args);
    tool.waitForFinished();
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

QString desktopProxy() {
    // Read from gsettings' own file rather than through gsettings: a wait that asks again and
    // again must not hold up the event loop the client's own calls run on.
    QFile file(QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).filePath(QStringLiteral("glib-2.0/settings/keyfile")));
    QMap<QString, QString> values{{QStringLiteral("system/proxy/mode"), QStringLiteral("'none'")},
                                  {QStringLiteral("system/proxy/http/host"), QStringLiteral("''")},
                                  {QStringLiteral("system/proxy/http/port"), QStringLiteral("8080")}}; // the schema's defaults
    QString group;
    if (file.open(QIODevice::ReadOnly)) {
        for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) group = line.mid(1, line.size() - 2);
            else if (line.contains(QLatin1Char('='))) values[group + QLatin1Char('/') + line.section(QLatin1Char('='), 0, 0)] = line.section(QLatin1Char('='), 1);
        }
    }
    return values.value(QStringLiteral("system/proxy/mode")) + QLatin1Char(' ') + values.value(QStringLiteral("system/proxy/http/host")) +
           QLatin1Char(':') + values.value(QStringLiteral("system/proxy/http/port"));
}

void setDesktopProxy(const QString& mode, const QString& host, int port) {
    const QString http = QStringLiteral("org.gnome.system.proxy.http");
    const QString set = QStringLiteral("set");
    gsettings({set, http, QStringLiteral("host"), host});
    gsettings({set, http, QStringLiteral("port"), QString::number(port)});
    gsettings({set, QStringLiteral("org.gnome.system.proxy"), QStringLiteral("mode"), mode});
}

} // namespace TestSupport
