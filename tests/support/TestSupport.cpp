/*
 * Records what a test is waiting for, runs the event loop for it, and reads or changes the test
 * process's surroundings: heap use, folders and GNOME's proxy setting. Waits form a stack that
 * another thread may read through describeWaits, so every access to it holds the lock. The proxy
 * setting is written through the gsettings tool but read from the keyfile backend's file, so both
 * sides agree only when GSETTINGS_BACKEND and XDG_CONFIG_HOME are set first, as the test main
 * does.
 */
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>

#include <chrono>
#include <mutex>
#include <vector>

#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's own count (g++ ships no header for it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace TestSupport {

namespace {
using Clock = std::chrono::steady_clock;
struct Wait {
    std::string what;
    Clock::time_point since;
};
// Read from the deadline's own thread while the test thread waits.
struct Waits {
    std::mutex lock;
    std::vector<Wait> running; // innermost last
    Wait last;                 // the latest that ended
    Clock::time_point lastEnded;
};
Waits& waits() {
    // Built on first use, and the language makes that first use thread-safe, so either thread may
    // come first.
    static Waits all;
    return all;
}
long secondsSince(Clock::time_point then) {
    // Cut to whole seconds: 1.9 s reads as 1.
    return long(std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - then).count());
}
} // namespace

Waiting::Waiting(std::string what) {
    const std::lock_guard guard(waits().lock);
    waits().running.push_back({std::move(what), Clock::now()});
}

Waiting::~Waiting() {
    const std::lock_guard guard(waits().lock);
    // Takes the last entry without checking that it is this object's, so Waiting objects must end
    // in reverse order of their creation, as nested locals do. The entry is moved out before
    // pop_back destroys it.
    waits().last = std::move(waits().running.back());
    waits().lastEnded = Clock::now();
    waits().running.pop_back();
}

std::string describeWaits() {
    const std::lock_guard guard(waits().lock);
    if (!waits().running.empty()) {
        const Wait& wait = waits().running.back();
        return "waiting for " + wait.what + " since " + std::to_string(secondsSince(wait.since)) + " s";
    }
    // An empty name here means that no wait has ended yet.
    if (waits().last.what.empty()) return "not in a wait of the test support, and none ended before";
    return "not in a wait of the test support; the last one, for " + waits().last.what + ", ended " +
           std::to_string(secondsSince(waits().lastEnded)) + " s before";
}

std::string where(const std::source_location& location) {
    const std::string file = location.file_name();
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is kept.
    return file.substr(file.find_last_of('/') + 1) + ':' + std::to_string(location.line());
}

bool waitUntil(const std::function<bool()>& done, int timeoutMs, std::source_location location) {
    // Lives until the return below has its result, so the entry covers the whole wait.
    const Waiting waiting("a condition at " + where(location));
    // Handles events between checks of done. A timeout only returns false; the caller has to
    // assert on it.
    return QTest::qWaitFor(done, timeoutMs);
}

void spin(int ms) { QTest::qWait(ms); }

// The sanitizer's allocator keeps its own books (freed blocks wait in its quarantine, so the
// resident size says little there); glibc's are read otherwise.
std::size_t heapInUse() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    // glibc counts large blocks that it maps directly in hblkhd, not in uordblks, so both are
    // needed.
    return info.uordblks + info.hblkhd;
#endif
}

QString homeDir() { return qEnvironmentVariable("QUILLNET_TEST_HOME"); }

// The path includes the organization and application names, so it is right only after the
// application has set them.
QString dataDir() { return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation); }

QString binPath(const QString& name) { return QDir(QStringLiteral(QUILLNET_BIN_DIR)).filePath(name); }

// Blocks without running the event loop until the tool ends. Only standard output is returned, so
// a tool that is missing or fails without output gives an empty string.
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
    // The file holds only keys that have been set, so these stand in for the rest; with no file at
    // all the result is 'none' '':8080.
    QMap<QString, QString> values{{QStringLiteral("system/proxy/mode"), QStringLiteral("'none'")},
                                  {QStringLiteral("system/proxy/http/host"), QStringLiteral("''")},
                                  {QStringLiteral("system/proxy/http/port"), QStringLiteral("8080")}}; // the schema's defaults
    QString group;
    if (file.open(QIODevice::ReadOnly)) {
        // A group line such as [system/proxy/http] followed by port=17890 sets
        // system/proxy/http/port to 17890. Only the first = splits a line, so a value may contain
        // more of them.
        for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) group = line.mid(1, line.size() - 2);
            else if (line.contains(QLatin1Char('='))) values[group + QLatin1Char('/') + line.section(QLatin1Char('='), 0, 0)] = line.section(QLatin1Char('='), 1);
        }
    }
    // Strings keep the single quotes they have in the file, so an expected value must include
    // them.
    return values.value(QStringLiteral("system/proxy/mode")) + QLatin1Char(' ') + values.value(QStringLiteral("system/proxy/http/host")) +
           QLatin1Char(':') + values.value(QStringLiteral("system/proxy/http/port"));
}

void setDesktopProxy(const QString& mode, const QString& host, int port) {
    const QString http = QStringLiteral("org.gnome.system.proxy.http");
    const QString set = QStringLiteral("set");
    gsettings({set, http, QStringLiteral("host"), host});
    gsettings({set, http, QStringLiteral("port"), QString::number(port)});
    // The mode goes last: each call has ended before the next starts, so whoever sees the new mode
    // also finds the new host and port.
    gsettings({set, QStringLiteral("org.gnome.system.proxy"), QStringLiteral("mode"), mode});
}

} // namespace TestSupport
