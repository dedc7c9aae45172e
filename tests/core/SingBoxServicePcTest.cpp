#include "AppStatsController.h"
#include "CacheUtils.h"
#include "ClashApiService.h"
#include "ConnectionBtn.h"
#include "CoreHarness.h"
#include "DevBackend.h"
#include "GlobalService.h"
#include "Json.h"
#include "Logger.h"
#include "Overlay.h"
#include "ProxyNodeController.h"
#include "ServiceRegistry.h"
#include "SingBoxServicePc.h"
#include "StartupLog.h"
#include "TestCipher.h"
#include "Timing.h"

#include "../integration/SignedInClient.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <sys/types.h>

#include <gtest/gtest.h>

using TestSupport::await;

namespace {

const QString kConfigPath = QStringLiteral("/api/v1/auth/get_configs");
const QString kLostToast = QStringLiteral("连接已断开，请重试");
// GNOME's proxy setting as the core leaves it while it runs.
const QString kPointsAtCore = QStringLiteral("'manual' '127.0.0.1':17890");

bool desktopProxyOff() { return TestSupport::desktopProxy().startsWith(QLatin1String("'none'")); }

QString readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

int toastCount(const QString& text) { return int(ServiceRegistry::find<Overlay>()->toasts().count(text)); }

// A signed-in client against the stand-in backend, with the services the supervisor uses
// registered the way start-up registers them.
class SupervisorTest : public ::testing::Test {
protected:
    void SetUp() override {
        user = signInToBackend(backend);
        ASSERT_TRUE(user->isLogin());
        await(CacheUtils::saveSelectedRegion(QStringLiteral("OTHER")));
        global = ServiceRegistry::put(new GlobalService(qApp));
        ServiceRegistry::put(new ProxyNodeController(qApp));
        core = static_cast<SingBoxServicePc*>(CoreService::create(global));
    }
    void TearDown() override {
        if (core->corePid() != 0) await(core->stop());
    }

    // The backend answers the configuration call with `plain`, encrypted as it would be.
    void serveConfig(const QByteArray& plain) {
        const QByteArray iv = "0123456789abcdef";
        Json fault = {{"path", kConfigPath.toStdString()},
                      {"json", {{"code", 0}, {"message", "success"},
                                {"data", {{"encrypted", TestSupport::encryptConfig(plain, iv).toBase64().toStdString()},
                                          {"iv", iv.toBase64().toStdString()}}}}}};
        backend.fault(fault);
    }
    QString startupLog() const { return readFile(core->logFilePath()); }

    TestSupport::DevBackend backend;
    UserController* user = nullptr;
    GlobalService* global = nullptr;
    SingBoxServicePc* core = nullptr;
};

} // namespace

TEST_F(SupervisorTest, ConnectSelectMeasureCarryTrafficAndStop) {
    AppStatsController stats{nullptr};
    stats.start(global);
    QSignalSpy status(global, &GlobalService::connectionStatusChanged);

    ASSERT_TRUE(await(core->start()));
    EXPECT_EQ(global->connectionStatus(), ConnectionStatus::Started);
    EXPECT_TRUE(global->proxyEnabled());
    EXPECT_GT(core->corePid(), 0);

    // The written configuration: one mixed inbound, the control API locked with a fresh key.
    const Json written = Json::parse(readFile(core->configPath()).toStdString());
    ASSERT_EQ(written["inbounds"].size(), 1u);
    EXPECT_EQ(written["inbounds"][0]["listen_port"], 17890);
    EXPECT_EQ(written["experimental"]["clash_api"]["external_controller"], "127.0.0.1:33564");
    const std::string secret = written["experimental"]["clash_api"]["secret"].get<std::string>();
    EXPECT_EQ(secret.size(), 32u);
    EXPECT_EQ(QFile::permissions(core->configPath()) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    const QString log = startupLog();
    EXPECT_TRUE(log.contains(QStringLiteral("Starting libcore process: ") + TestSupport::binPath(QStringLiteral("libcore")) +
                             QStringLiteral(" run -c ") + core->configPath()))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Process started with PID: %1").arg(core->corePid())));

    ASSERT_TRUE(TestSupport::waitUntil([&] { return !core->logFilePath().isEmpty() && startupLog().contains(QStringLiteral("restful api listening")); }));
    EXPECT_TRUE(await(core->selectOutbound(QStringLiteral("select"), QStringLiteral("HK-auto"))));
    await(ClashApiService::urlTest());
    EXPECT_EQ(global->nodeDelays()->value(QStringLiteral("GB-auto")), 21);
    EXPECT_FALSE(global->nodeDelays()->contains(QStringLiteral("AE-auto"))) << "a member that failed is left out";

    LoopbackSite site(QByteArray(300 * 1024, 'q'));
    EXPECT_EQ(fetchThroughProxy(site.port()).size(), 300 * 1024);
    QStringList shown;
    QObject::connect(&stats, &AppStatsController::downSpeedChanged, &stats, [&] { shown << stats.downSpeed(); });
    EXPECT_TRUE(fetchUntil(site, [&] { return shown.join(QLatin1Char(',')).contains(QStringLiteral("m/s")); }))
        << shown.join(QLatin1Char(',')).toStdString();

    const int before = int(status.count());
    // A core that is asked first ends by itself, cleanly, and the stop ends with it: ten times
    // the real allowance is there to be sat out if it did not.
    Timing::setLimitScale(10.0);
    QElapsedTimer stopping;
    stopping.start();
    await(core->stop());
    EXPECT_LT(stopping.elapsed(), Timing::limit(Timing::kStopPause)) << "no need to sit out the whole pause once the core is gone";
    EXPECT_EQ(global->connectionStatus(), ConnectionStatus::Stopped);
    EXPECT_FALSE(global->proxyEnabled());
    EXPECT_GT(status.count(), before);
    EXPECT_EQ(stats.downSpeed(), QStringLiteral("0.00 KB/s"));
    EXPECT_EQ(stats.upSpeed(), QStringLiteral("0.00 KB/s"));
    EXPECT_TRUE(noCoreLeft());
    EXPECT_TRUE(desktopProxyOff()) << TestSupport::desktopProxy().toStdString();
    EXPECT_EQ(toastCount(kLostToast), 0) << "a stop on purpose is not a lost connection";
    TestSupport::spin(100);
    EXPECT_EQ(toastCount(kLostToast), 0);
    // The exit is logged once the process has been reaped, which a busy machine may leave until
    // after the stop has seen the core gone.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return startupLog().contains(QStringLiteral("Process exited with code 0")); }));

    // The key never reaches a log.
    EXPECT_FALSE(startupLog().contains(QString::fromStdString(secret)));
    EXPECT_FALSE(readFile(Log::filePath()).contains(QString::fromStdString(secret)));
}

// A new session ends the connection of the session before it, but not one made after it began.
TEST_F(SupervisorTest, ANewSessionEndsOnlyTheConnectionOfTheSessionBefore) {
    await(global->listenCoreConnection()); // the session reaches the core through the global service
    CoreService* running = global->coreService();
    ASSERT_NE(running, nullptr);
    const LoginInfo session = user->loginInfo();
    const int announceMs = Timing::scaled(Timing::kLoginEventAfterSession);

    ASSERT_TRUE(await(running->start()));
    await(user->setLogin(session));
    EXPECT_TRUE(TestSupport::waitUntil([&] { return global->connectionStatus() == ConnectionStatus::Stopped; }, 20 * announceMs));
    EXPECT_FALSE(global->proxyEnabled());

    QCoro::Task<> signIn = user->setLogin(session);
    ASSERT_TRUE(await(running->start()));
    await(std::move(signIn));
    TestSupport::spin(3 * announceMs);
    EXPECT_EQ(global->connectionStatus(), ConnectionStatus::Started);
    EXPECT_TRUE(global->proxyEnabled());
    await(running->stop());
}

TEST_F(SupervisorTest, TheInboundRewriteOnDisk) {
    struct Case {
        const char* name;
        QByteArray plain;
        size_t inboundsAt;
    };
    const Case cases[] = {
        {"several inbounds", R"({"log":{},"inbounds":[{"type":"tun","tag":"tun-in"},{"type":"socks","listen_port":1080}],"outbounds":[]})", 1},
        {"no inbounds", R"({"log":{},"outbounds":[],"experimental":{"clash_api":{"external_controller":"127.0.0.1:13564"}}})", 3},
    };
    for (const Case& c : cases) {
        serveConfig(c.plain);
        ASSERT_TRUE(await(core->start())) << c.name;
        const Json written = Json::parse(readFile(core->configPath()).toStdString());
        ASSERT_EQ(written["inbounds"].size(), 1u) << c.name;
        EXPECT_EQ(written["inbounds"][0]["type"], "mixed") << c.name;
        EXPECT_EQ(written["inbounds"][0]["tag"], "mixed-in") << c.name;
        std::vector<std::string> keys;
        for (const auto& [key, value] : written.items()) keys.push_back(key);
        ASSERT_GT(keys.size(), c.inboundsAt) << c.name;
        EXPECT_EQ(keys[c.inboundsAt], "inbounds") << c.name << ": in place, or last after the members that were there";
        await(core->stop());
        backend.clearFaults();
    }
}

// A configuration that decrypts to something other than an object is refused before anything is
// written or launched.
TEST_F(SupervisorTest, AConfigurationThatIsNotAnObjectIsRefusedAndNothingLaunched) {
    serveConfig("[1,2]");
    EXPECT_ANY_THROW(await(core->start()));
    EXPECT_FALSE(startupLog().contains(QStringLiteral("Starting libcore process: ")));
    EXPECT_NE(global->connectionStatus(), ConnectionStatus::Started);
}

TEST_F(SupervisorTest, NoConfigurationMeansNoFileAndATip) {
    backend.fault({{"path", kConfigPath.toStdString()}, {"code", 1001}, {"message", "no plan"}});
    EXPECT_FALSE(await(core->start()));
    EXPECT_EQ(toastCount(QStringLiteral("当前没有节点")), 1);
    EXPECT_FALSE(QFile::exists(core->configPath()));
    EXPECT_EQ(global->connectionStatus(), ConnectionStatus::Stopped);
}

TEST_F(SupervisorTest, AMissingExecutableFailsTheStart) {
    QTemporaryDir emptyFolder;
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", emptyFolder.path().toUtf8());
    core->setClientFolder(emptyFolder.path());
    EXPECT_FALSE(await(core->start()));
    qputenv("PATH", path);
    EXPECT_EQ(global->connectionStatus(), ConnectionStatus::Stopped);
    EXPECT_FALSE(global->proxyEnabled());
    EXPECT_TRUE(startupLog().contains(QStringLiteral("Starting libcore process: libcore run -c ")));
    EXPECT_TRUE(startupLog().contains(QStringLiteral("Failed to start libcore process: ")));
    // The developer log says where the core was looked for.
    const QString searched = SingBoxServicePc::coreFolders(QDir::currentPath(), emptyFolder.path()).join(QStringLiteral(", "));
    EXPECT_TRUE(readFile(Log::filePath()).contains(QStringLiteral("no libcore in %1 nor on the search path").arg(searched)));
}

// A killed core cannot put the desktop's proxy setting back; left pointing at the dead inbound,
// it would cut the user off, so the client puts it back at once.
TEST_F(SupervisorTest, ACoreKilledFromOutsideIsShownAsDisconnectedAndTheDesktopProxyPutBack) {
    ASSERT_TRUE(await(core->start()));
    const qint64 pid = core->corePid();
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(TestSupport::waitUntil([] { return TestSupport::desktopProxy() == kPointsAtCore; }))
        << "the core points the desktop at itself: " << TestSupport::desktopProxy().toStdString();
    ::kill(pid_t(pid), SIGKILL);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return global->connectionStatus() == ConnectionStatus::Stopped; }));
    EXPECT_FALSE(global->proxyEnabled());
    EXPECT_EQ(toastCount(kLostToast), 1);
    EXPECT_EQ(core->corePid(), 0);
    EXPECT_TRUE(TestSupport::waitUntil(desktopProxyOff, 1000)) << TestSupport::desktopProxy().toStdString();
    EXPECT_TRUE(TestSupport::waitUntil([] { return readFile(Log::filePath()).contains(QStringLiteral("desktop proxy (GNOME): switched off")); }));
}

// At start-up, a setting left by a run that died together with its core is put back; while a
// core of ours still runs (a client that was killed alone), the setting is that core's.
TEST_F(SupervisorTest, AtStartUpAStrandedDesktopProxyIsPutBackUnlessACoreOfOursRuns) {
    RunningCore left(RunningCore::sampleConfig(QStringLiteral("0123456789abcdef"))
                         .replace(QStringLiteral("\"listen_port\":17890}"), QStringLiteral("\"listen_port\":17890,\"set_system_proxy\":true}")));
    ASSERT_TRUE(left.ready()) << left.errorOutput().toStdString();
    ASSERT_TRUE(TestSupport::waitUntil([] { return TestSupport::desktopProxy() == kPointsAtCore; })) << TestSupport::desktopProxy().toStdString();
    await(core->putBackStrandedDesktopProxy());
    EXPECT_EQ(TestSupport::desktopProxy(), kPointsAtCore);

    ::kill(pid_t(left.process().processId()), SIGKILL);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return left.process().state() == QProcess::NotRunning; }));
    EXPECT_EQ(TestSupport::desktopProxy(), kPointsAtCore) << "a killed core leaves it";
    await(core->putBackStrandedDesktopProxy());
    EXPECT_TRUE(desktopProxyOff()) << TestSupport::desktopProxy().toStdString();
}

// A port the core needs, held by another program: no core is launched, the holder is left
// alone, and the user learns which port and which program; the developer log has its pid.
TEST_F(SupervisorTest, APortHeldByAnotherProgramLaunchesNoCoreAndNamesIt) {
    const QString me = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    for (const quint16 port : {quint16(17890), quint16(33564)}) {
        QTcpServer holder;
        ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, port));
        ConnectionBtn btn;
        btn.setCoreService(core);
        await(btn.handlerConnect());
        const QString told = QStringLiteral("端口 %1 已被其他程序占用（%2），请关闭该程序后重试").arg(port).arg(me);
        const QStringList toasts = ServiceRegistry::find<Overlay>()->toasts();
        ASSERT_FALSE(toasts.isEmpty());
        EXPECT_EQ(toasts.last(), told);
        EXPECT_EQ(toastCount(QStringLiteral("连接失败，请重试")), 0) << "the reason is not covered by the general text";
        EXPECT_EQ(global->connectionStatus(), ConnectionStatus::Stopped);
        EXPECT_TRUE(ownCores().isEmpty());
        EXPECT_TRUE(holder.isListening());
        EXPECT_TRUE(startupLog().contains(
            QStringLiteral("Port %1 is held by another program: %2, pid %3").arg(port).arg(me).arg(QCoreApplication::applicationPid())))
            << startupLog().toStdString();
    }
    ConnectionBtn btn;
    btn.setCoreService(core);
    await(btn.handlerConnect());
    EXPECT_EQ(global->connectionStatus(), ConnectionStatus::Started) << "free again, the same press connects";
}

// A core whose control API refuses the client's key could be neither switched nor watched:
// the start fails as any failed start does, the core is ended and "connected" never shows.
TEST_F(SupervisorTest, ACoreThatRefusesTheControlKeyIsAFailedStart) {
    Timing::setScale(1.0); // the connect control's real time-out: a loaded machine starts cores slowly
    int failedStarts = 0;
    for (const int refusal : {401, 403}) {
        qputenv("FAKECORE_API_REFUSE", QByteArray::number(refusal));
        QStringList statuses;
        const auto watch = QObject::connect(global, &GlobalService::connectionStatusChanged, global,
                                            [&] { statuses << global->connectionStatus(); });
        ConnectionBtn btn;
        btn.setCoreService(core);
        await(btn.handlerConnect());
        QObject::disconnect(watch);
        qunsetenv("FAKECORE_API_REFUSE");

        EXPECT_EQ(global->connectionStatus(), ConnectionStatus::Stopped) << refusal;
        EXPECT_FALSE(statuses.contains(ConnectionStatus::Started)) << refusal << ": " << statuses.join(QLatin1Char(',')).toStdString();
        EXPECT_FALSE(global->proxyEnabled()) << refusal;
        EXPECT_EQ(toastCount(QStringLiteral("连接失败，请重试")), ++failedStarts) << refusal;
        EXPECT_TRUE(TestSupport::waitUntil(noCoreLeft, 5000)) << refusal;
        EXPECT_TRUE(TestSupport::waitUntil(desktopProxyOff, 5000)) << refusal << ": " << TestSupport::desktopProxy().toStdString();
        EXPECT_TRUE(startupLog().contains(QStringLiteral("Failed to start libcore process: its control API refuses the key (HTTP %1)").arg(refusal)))
            << startupLog().toStdString();
    }
}

TEST_F(SupervisorTest, ALogViewerSeesOnlyWhatComesAfterItSubscribed) {
    ASSERT_TRUE(await(core->start()));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return startupLog().contains(QStringLiteral("core started")); }));
    QStringList seen;
    QObject viewer; // goes before `seen`, and the subscription with it
    QObject::connect(core, &CoreService::logLines, &viewer, [&](const QStringList& batch) { seen << batch; });
    LoopbackSite site("hello");
    EXPECT_EQ(fetchThroughProxy(site.port()), QByteArray("hello"));
    EXPECT_TRUE(TestSupport::waitUntil([&] { return seen.join(QString()).contains(QStringLiteral("inbound connection to")); }));
    EXPECT_FALSE(seen.join(QString()).contains(QStringLiteral("core started")));
}

// A stop ends every core this installation launches, a stray one of an earlier run too; the same
// program started from elsewhere (another installation, the developer's own client) is left alone.
TEST_F(SupervisorTest, StopWithoutACoreStillEndsStrayCoresOfThisInstallationOnly) {
    RunningCore stray(RunningCore::sampleConfig(QStringLiteral("0123456789abcdef")));
    ASSERT_TRUE(stray.ready()) << stray.errorOutput().toStdString();
    QTemporaryDir elsewhere;
    const QString copy = QDir(elsewhere.path()).filePath(QStringLiteral("libcore"));
    ASSERT_TRUE(QFile::copy(TestSupport::binPath(QStringLiteral("libcore")), copy));
    // Ports below the range the system hands out to other tests' connections (32768 and up),
    // so nothing of a parallel test can hold them.
    const QString otherPorts = RunningCore::sampleConfig(QStringLiteral("0123456789abcdef"))
                                   .replace(QStringLiteral("17890"), QStringLiteral("27890"))
                                   .replace(QStringLiteral("33564"), QStringLiteral("23564"));
    RunningCore other(otherPorts, {}, copy);
    ASSERT_TRUE(other.ready()) << other.errorOutput().toStdString();
    QSignalSpy status(global, &GlobalService::connectionStatusChanged);
    await(core->stop());
    EXPECT_EQ(status.count(), 1) << "\"Stopped\" is announced even without a change";
    EXPECT_EQ(global->connectionStatus(), ConnectionStatus::Stopped);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return stray.process().state() == QProcess::NotRunning; }));
    EXPECT_EQ(stray.process().exitStatus(), QProcess::CrashExit) << "forced, not asked";
    TestSupport::spin(100);
    EXPECT_EQ(other.process().state(), QProcess::Running) << "a core of another installation";
}

// A client that was killed leaves its core running on the fixed ports; the next start ends
// it so that the new core can bind them.
TEST_F(SupervisorTest, StartEndsACoreLeftByAnEarlierRun) {
    RunningCore left(RunningCore::sampleConfig(QStringLiteral("0123456789abcdef")));
    ASSERT_TRUE(left.ready()) << left.errorOutput().toStdString();
    ASSERT_TRUE(await(core->start()));
    EXPECT_TRUE(TestSupport::waitUntil([&] { return left.process().state() == QProcess::NotRunning; }));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return startupLog().contains(QStringLiteral("restful api listening")); }))
        << startupLog().toStdString();
    EXPECT_TRUE(await(core->selectOutbound(QStringLiteral("select"), QStringLiteral("HK-auto"))));
    EXPECT_EQ(ownCores(), QList<qint64>{core->corePid()});
    EXPECT_EQ(global->connectionStatus(), ConnectionStatus::Started);
    EXPECT_EQ(toastCount(kLostToast), 0);
}

// Starts and stops asked for while one is under way wait for it, in the order asked, and the
// one core that is left is the supervisor's own.
TEST_F(SupervisorTest, StartsAndStopsTakeTurns) {
    backend.fault({{"path", kConfigPath.toStdString()}, {"delay_ms", 400}, {"count", 1}});
    QStringList statuses;
    QObject watcher;
    QObject::connect(global, &GlobalService::connectionStatusChanged, &watcher, [&] { statuses << global->connectionStatus(); });

    QCoro::Task<bool> first = core->start();
    EXPECT_EQ(core->operation(), CoreService::Operation::Start);
    QCoro::Task<> stop = core->stop();
    QCoro::Task<bool> second = core->start();
    EXPECT_TRUE(await(std::move(first)));
    await(std::move(stop));
    EXPECT_TRUE(await(std::move(second)));

    EXPECT_EQ(statuses, (QStringList{"Started", "Stopped", "Started"}));
    EXPECT_EQ(core->operation(), CoreService::Operation::None);
    EXPECT_TRUE(await(core->selectOutbound(QStringLiteral("select"), QStringLiteral("HK-auto")))) << "the last core holds the ports";
    EXPECT_EQ(ownCores(), QList<qint64>{core->corePid()});
    TestSupport::spin(200);
    EXPECT_EQ(global->connectionStatus(), ConnectionStatus::Started);
    EXPECT_EQ(toastCount(kLostToast), 0);
}

// A press of the connect control while the supervisor is still starting the core for someone
// else (a start that outlived the control's time-out, a switch of the node page) starts nothing.
TEST_F(SupervisorTest, APressWhileTheCoreIsStillStartingIsRefused) {
    backend.fault({{"path", kConfigPath.toStdString()}, {"delay_ms", 400}, {"count", 1}});
    ConnectionBtn btn;
    btn.setCoreService(core);
    QCoro::Task<bool> running = core->start();
    await(btn.handlerConnect());
    EXPECT_EQ(ServiceRegistry::find<Overlay>()->toasts(), QStringList{"正在连接中，请稍候..."});
    EXPECT_EQ(global->connectionStatus(), ConnectionStatus::Stopped) << "the press moved nothing";
    EXPECT_TRUE(await(std::move(running)));
    EXPECT_EQ(ownCores(), QList<qint64>{core->corePid()});
}

TEST(SupervisorLog, EachRunStartsAFreshStartupLog) {
    auto* first = static_cast<SingBoxServicePc*>(CoreService::create(nullptr));
    first->logLine(QStringLiteral("from the first run"));
    ASSERT_TRUE(readFile(first->logFilePath()).contains(QStringLiteral("from the first run")));
    auto* second = static_cast<SingBoxServicePc*>(CoreService::create(nullptr));
    const QStringList lines = readFile(second->logFilePath()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.first().section(QLatin1Char(' '), 1).startsWith(QStringLiteral("Service initialized. BaseDir: "))) << lines.first().toStdString();
    EXPECT_TRUE(lines.first().endsWith(QDir(TestSupport::dataDir()).filePath(QStringLiteral("Core"))));
    EXPECT_FALSE(lines.join(QLatin1Char('\n')).contains(QStringLiteral("from the first run")));
    EXPECT_TRUE(QDir(second->workingDir()).exists());
    EXPECT_TRUE(QDir(second->tempDir()).exists());
    EXPECT_FALSE(QDir(second->baseDir()).exists());
    delete first;
    delete second;
}

// A core reporting a flood of connections for a long run: the start-up log keeps the start-up,
// one drop line and the newest output, and stays within its bound.
TEST_F(SupervisorTest, ABusyCoreLeavesAStartupLogWithinItsBound) {
    // The developer log gets every line too; here only the start-up log is looked at.
    QLoggingCategory::setFilterRules(QStringLiteral("quillnet.info=false"));
    qputenv("FAKECORE_LOG_LINES_PER_S", "100000");
    const bool started = await(core->start());
    qunsetenv("FAKECORE_LOG_LINES_PER_S");
    ASSERT_TRUE(started);
    const QByteArray dropped = " bytes of output dropped here";
    qint64 largest = 0;
    // Past the bound twice over, so that the drop line of an earlier round must have gone again.
    const bool overflowed = TestSupport::waitUntil([&] {
        QFile file(core->logFilePath());
        largest = std::max(largest, file.size());
        if (!file.open(QIODevice::ReadOnly)) return false;
        const QByteArray head = file.read(StartupLog::kHeadBytes + 200);
        const qsizetype at = head.indexOf(dropped);
        return at >= 0 && head.mid(at - 20, 20).split(' ').constLast().toLongLong() > 2 * StartupLog::kTailBytes;
    }, 90'000); // inside the test's own deadline
    await(core->stop());
    // A core busy writing may need the forced end, whose exit is reported a moment later.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return startupLog().right(200).contains(QStringLiteral("Process exited with code ")); }));
    QLoggingCategory::setFilterRules(QString());
    ASSERT_TRUE(overflowed);

    const QString log = startupLog();
    EXPECT_LE(largest, StartupLog::kHeadBytes + StartupLog::kTailBytes + 200);
    EXPECT_LE(QFileInfo(core->logFilePath()).size(), StartupLog::kHeadBytes + StartupLog::kTailBytes + 200);
    EXPECT_TRUE(log.section(QLatin1Char('\n'), 0, 0).contains(QStringLiteral("Service initialized. BaseDir: ")));
    EXPECT_TRUE(log.contains(QStringLiteral("Starting libcore process: ")));
    EXPECT_EQ(log.count(QString::fromLatin1(dropped)), 1);
    EXPECT_TRUE(log.trimmed().section(QLatin1Char('\n'), -1).contains(QStringLiteral("Process exited with code ")))
        << "the newest line: " << log.right(300).toStdString();
}

// A core busy writing right up to its end: every line it wrote reaches the log viewer, the
// developer log and the start-up log, whole and in order, and before the line about its exit.
TEST_F(SupervisorTest, LinesWrittenJustBeforeTheCoreDiesReachEveryLogInOrder) {
    const qint64 developerLogBefore = QFileInfo(Log::filePath()).size();
    QStringList viewed;
    QObject viewer; // goes before `viewed`, and the subscription with it
    QObject::connect(core, &CoreService::logLines, &viewer, [&](const QStringList& batch) { viewed << batch; });
    qputenv("FAKECORE_LOG_LINES_PER_S", "2000");
    const bool started = await(core->start());
    qunsetenv("FAKECORE_LOG_LINES_PER_S");
    ASSERT_TRUE(started);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return startupLog().contains(QStringLiteral("inbound connection from 127.0.0.1:20300")); }));
    // Mid-flood, with the event loop held: its newest lines wait unread when it dies.
    QThread::msleep(150);
    ::kill(pid_t(core->corePid()), SIGKILL);
    QThread::msleep(100);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return startupLog().contains(QStringLiteral("Process exited with code ")); }));
    TestSupport::spin(300); // anything relayed too late would land by now

    // What the core wrote, as each log holds it.
    const auto coreLines = [](const QStringList& lines, const QString& marker) {
        QStringList found;
        for (const QString& line : lines) {
            const qsizetype at = line.indexOf(marker);
            if (at >= 0) found << line.mid(at + marker.size()).remove(QLatin1Char('\n'));
        }
        return found;
    };
    const QStringList startup = startupLog().split(QLatin1Char('\n'));
    const QStringList fromStartup = coreLines(startup, QStringLiteral(" stderr: "));
    QFile developerLog(Log::filePath());
    ASSERT_TRUE(developerLog.open(QIODevice::ReadOnly));
    developerLog.seek(developerLogBefore);
    const QStringList fromDeveloperLog = coreLines(QString::fromUtf8(developerLog.readAll()).split(QLatin1Char('\n')), QStringLiteral("libcore stderr: "));
    const QStringList fromViewer = coreLines(viewed, QString());

    ASSERT_GT(fromStartup.size(), 600) << startupLog().toStdString();
    EXPECT_EQ(fromDeveloperLog, fromStartup);
    EXPECT_EQ(fromViewer, fromStartup);
    // The chatter numbers its connections from 20000 on: a gap or a swap shows a line lost or moved.
    const QRegularExpression from(QStringLiteral("inbound connection from 127\\.0\\.0\\.1:(\\d+)$"));
    int expected = 20000;
    for (const QString& line : fromStartup) {
        const QRegularExpressionMatch match = from.match(line);
        if (!match.hasMatch()) continue;
        ASSERT_EQ(match.captured(1).toInt(), expected) << line.toStdString();
        ++expected;
    }
    qsizetype lastCoreLine = -1;
    qsizetype exitLine = -1;
    for (qsizetype i = 0; i < startup.size(); ++i) {
        if (startup[i].contains(QStringLiteral(" stderr: "))) lastCoreLine = i;
        if (startup[i].contains(QStringLiteral("Process exited with code "))) exitLine = i;
    }
    EXPECT_LT(lastCoreLine, exitLine) << "the newest lines: " << startupLog().right(400).toStdString();
}

// A window too busy to look at the core's output for seconds while the core writes 10 MB: the
// core's writes never wait for it. Afterwards the client takes the rest in turns, says what it
// had to drop, and every log carries the core's last line.
TEST_F(SupervisorTest, AStalledInterfaceNeverMakesTheCoreWaitOnItsOutput) {
    QLoggingCategory::setFilterRules(QStringLiteral("quillnet.info=false"));
    QStringList viewed;
    QObject viewer; // goes before `viewed`, and the subscription with it
    QObject::connect(core, &CoreService::logLines, &viewer, [&](const QStringList& batch) { viewed << batch; });
    QTemporaryDir dir;
    const QString report = dir.filePath(QStringLiteral("flood"));
    qputenv("FAKECORE_FLOOD_MB", "10");
    qputenv("FAKECORE_FLOOD_REPORT", report.toUtf8());
    const bool started = await(core->start());
    qunsetenv("FAKECORE_FLOOD_MB");
    qunsetenv("FAKECORE_FLOOD_REPORT");
    ASSERT_TRUE(started);

    // The interface thread held, as a long layout holds it: no event is handled meanwhile.
    QElapsedTimer held;
    held.start();
    while (!QFile::exists(report) && held.elapsed() < 60000) QThread::msleep(50);
    const bool wroteAllWhileHeld = QFile::exists(report);
    EXPECT_TRUE(wroteAllWhileHeld) << "the core was still writing after " << held.elapsed() << " ms";

    const auto sawDone = [&](const QStringList& lines) { return lines.filter(QStringLiteral("flood done in")).size() == 2; };
    EXPECT_TRUE(TestSupport::waitUntil([&] { return sawDone(viewed); }, 60000)) << "both streams' last lines reach the viewer";
    QLoggingCategory::setFilterRules(QString());
    EXPECT_FALSE(viewed.filter(QStringLiteral("已丢弃")).isEmpty()) << "what could not be held is counted";
    EXPECT_TRUE(startupLog().contains(QStringLiteral("stderr: INFO[0000] flood done in")));
    for (const QString& entry : viewed) ASSERT_FALSE(entry.contains(QLatin1Char('\n'))) << "one entry per line";
}
