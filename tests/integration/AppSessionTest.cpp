// The built client against the stand-in backend: a fresh data folder signs in by itself, and
// the next start restores that session instead of signing in again.
#include "DevBackend.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/prctl.h>

using TestSupport::DevBackend;

namespace {

class ClientRun {
public:
    ClientRun(const DevBackend& backend, const QString& home) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Real time-outs: a start-up under the sanitizers keeps the event loop busy for longer
        // than a scaled 5 s would allow, and nothing in this run waits for a long delay.
        env.insert(QStringLiteral("QUILLNET_TIME_SCALE"), QStringLiteral("1"));
        env.insert(QStringLiteral("QUILLNET_API_BASE"), QStringLiteral("http://127.0.0.1:1/api")); // the host file must win
        env.insert(QStringLiteral("QUILLNET_HOST_FILE_URL"), backend.origin() + QStringLiteral("/host_bl.txt"));
        for (const auto& [name, path] : {std::pair{"QUILLNET_GEO_IPAPI", "/geo/ipapi"}, {"QUILLNET_GEO_IPAPICOM", "/geo/ip-api"},
                                         {"QUILLNET_GEO_IPINFO", "/geo/ipinfo"}, {"QUILLNET_GEO_CFTRACE", "/geo/cf"}})
            env.insert(QString::fromLatin1(name), backend.origin() + QString::fromLatin1(path));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
        m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); }); // never outlives the test
        m_process.start(TestSupport::binPath(QStringLiteral("quillnet")), {});
    }
    ~ClientRun() {
        m_process.kill();
        m_process.waitForFinished(5'000);
    }

private:
    QProcess m_process;
};

QString dataFile(const QString& home, const QString& name) {
    return home + QStringLiteral("/data/Quillnet/Quillnet/") + name;
}

} // namespace

TEST(AppSessionTest, AFreshClientSignsInAndTheNextStartRestoresTheSession) {
    DevBackend backend({}, false);
    const QString home = TestSupport::homeDir() + QStringLiteral("/client");
    QDir().mkpath(home);
    const auto profileFetched = [&] { return backend.count(QStringLiteral("/api/v1/auth/user")) > 0; };

    {
        ClientRun first(backend, home);
        ASSERT_TRUE(TestSupport::waitUntil(profileFetched, 60'000));
    }
    const Json logins = backend.requests(QStringLiteral("/api/v1/login"));
    ASSERT_EQ(logins.size(), 1u);
    QFile preferences(dataFile(home, QStringLiteral("preferences.json")));
    ASSERT_TRUE(preferences.open(QIODevice::ReadOnly));
    const Json stored = Json::parse(preferences.readAll().toStdString());
    EXPECT_EQ(logins[0]["headers"]["X-Device-Id"], stored["tandem_uuid"]);
    const Json session = Json::parse(stored["token_info"].get<std::string>());
    EXPECT_EQ(session["is_login_uid"], true);

    backend.clearRequests();
    {
        ClientRun second(backend, home);
        ASSERT_TRUE(TestSupport::waitUntil(profileFetched, 60'000));
        TestSupport::spin(1'000); // room for a sign-in that should not come
    }
    EXPECT_EQ(backend.count(QStringLiteral("/api/v1/login")), 0);
    const Json profiles = backend.requests(QStringLiteral("/api/v1/auth/user"));
    ASSERT_EQ(profiles.size(), 1u);
    EXPECT_TRUE(profiles[0]["headers"].contains("Authorization"));

    // Neither run wrote the session token into the developer log.
    const QString token = toQString(profiles[0]["headers"]["Authorization"].get<std::string>());
    QFile log(dataFile(home, QStringLiteral("logs/quillnet.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("loadTokenInfo: session restored")));
    EXPECT_FALSE(text.contains(token));
}
