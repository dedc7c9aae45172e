#include "Platform.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

using TestSupport::await;

// Only a manual proxy on exactly 127.0.0.1:17890 is the core's; any other setting is the user's
// and stays exactly as it was.
TEST(DesktopProxy, OnlyAManualProxyOnTheCoresAddressIsPutBack) {
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("gsettings")).isEmpty()) << "scripts/setup installs libglib2.0-bin";
    // The keyfile backend stores values in a plain file instead of the session's dconf database.
    // The assertion ends the test before the first write if another backend is set.
    ASSERT_EQ(qgetenv("GSETTINGS_BACKEND"), "keyfile") << "never the desktop's own setting";
    const struct {
        const char* mode;
        const char* host;
        int port;
        // Expected result of both Platform calls. "localhost" gives false although it usually
        // resolves to the same machine, so the host is compared as text.
        bool ours;
        // The setting as read after the put-back. Only the mode may change: 'manual' becomes
        // 'none' while host and port stay.
        const char* after;
    } cases[] = {
        {"manual", "127.0.0.1", 17890, true, "'none' '127.0.0.1':17890"},
        {"manual", "10.1.2.3", 17890, false, "'manual' '10.1.2.3':17890"},
        {"manual", "127.0.0.1", 8080, false, "'manual' '127.0.0.1':8080"},
        {"manual", "localhost", 17890, false, "'manual' 'localhost':17890"},
        {"auto", "127.0.0.1", 17890, false, "'auto' '127.0.0.1':17890"},
        {"none", "127.0.0.1", 17890, false, "'none' '127.0.0.1':17890"},
    };
    for (const auto& c : cases) {
        const QString name = QStringLiteral("%1 %2:%3").arg(QLatin1String(c.mode), QLatin1String(c.host)).arg(c.port);
        TestSupport::setDesktopProxy(QLatin1String(c.mode), QLatin1String(c.host), c.port);
        EXPECT_EQ(await(Platform::desktopProxyPointsAt(QStringLiteral("127.0.0.1"), 17890)), c.ours) << name.toStdString();
        EXPECT_EQ(await(Platform::putDesktopProxyBack(QStringLiteral("127.0.0.1"), 17890)), c.ours) << name.toStdString();
        EXPECT_EQ(TestSupport::desktopProxy(), QLatin1String(c.after)) << name.toStdString();
    }
}

// KDE's setting through stand-ins of its tools (tests/support/kde), which keep the values in this
// test's home. Both forms KDE writes the proxy in count; the reparse signal follows a put-back.
TEST(DesktopProxy, KdeProxyOnTheCoresAddressIsPutBackAndAnnounced) {
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QByteArray(QUILLNET_KDE_STANDINS ":") + path);
    TestSupport::setDesktopProxy(QStringLiteral("none"), QStringLiteral("127.0.0.1"), 17890); // GNOME's is not ours
    // Runs one tool and returns its trimmed output. The first argument is the program and the rest
    // follow the file and group, so {kreadconfig5, --key, ProxyType} becomes kreadconfig5 --file
    // kioslaverc --group "Proxy Settings" --key ProxyType. Waiting for the exit keeps writes and
    // reads in order.
    const auto kde = [](const QStringList& args) {
        QProcess tool;
        tool.start(args.first(), QStringList{QStringLiteral("--file"), QStringLiteral("kioslaverc"), QStringLiteral("--group"),
                                             QStringLiteral("Proxy Settings")} + args.mid(1));
        tool.waitForFinished();
        return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
    };
    const QString calls = QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).filePath(QStringLiteral("kconfig-standin/dbus-send.calls"));
    const struct {
        const char* type;
        const char* http;
        // Port 178900 starts with 17890 and must still not match, so the port has to be compared
        // whole.
        bool ours;
    } cases[] = {
        {"1", "http://127.0.0.1:17890", true},
        {"1", "http://127.0.0.1 17890", true},
        {"1", "http://10.1.2.3:3128", false},
        {"1", "http://127.0.0.1:178900", false},
        {"0", "http://127.0.0.1:17890", false},
        {"2", "http://127.0.0.1:17890", false},
    };
    for (const auto& c : cases) {
        const std::string name = std::string(c.type) + " " + c.http;
        // Calls recorded for an earlier row would otherwise pass for this row's signal.
        QFile::remove(calls);
        kde({QStringLiteral("kwriteconfig5"), QStringLiteral("--key"), QStringLiteral("ProxyType"), QLatin1String(c.type)});
        kde({QStringLiteral("kwriteconfig5"), QStringLiteral("--key"), QStringLiteral("httpProxy"), QLatin1String(c.http)});
        EXPECT_EQ(await(Platform::desktopProxyPointsAt(QStringLiteral("127.0.0.1"), 17890)), c.ours) << name;
        EXPECT_EQ(await(Platform::putDesktopProxyBack(QStringLiteral("127.0.0.1"), 17890)), c.ours) << name;
        // A put-back switches the type to 0 and leaves the httpProxy address as it was.
        EXPECT_EQ(kde({QStringLiteral("kreadconfig5"), QStringLiteral("--key"), QStringLiteral("ProxyType")}),
                  c.ours ? QStringLiteral("0") : QLatin1String(c.type))
            << name;
        EXPECT_EQ(kde({QStringLiteral("kreadconfig5"), QStringLiteral("--key"), QStringLiteral("httpProxy")}), QLatin1String(c.http)) << name;
        // When no signal was sent the file does not exist, so a failed open counts as an empty
        // record.
        QFile signal(calls);
        EXPECT_EQ(signal.open(QIODevice::ReadOnly) ? signal.readAll().trimmed() : QByteArray(),
                  c.ours ? QByteArray("--type=signal /KIO/Scheduler org.kde.KIO.Scheduler.reparseSlaveConfiguration string:") : QByteArray())
            << name << ": the reparse signal";
    }
    qputenv("PATH", path);
}
