#include "ClashApiService.h"
#include "CoreHarness.h"
#include "GlobalService.h"
#include "ServiceRegistry.h"
#include "Timing.h"

#include "ScriptedHttpServer.h"
#include "TestSupport.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <optional>

namespace {

const QString kSecret = QStringLiteral("0123456789abcdef0123456789abcdef");

GlobalService* globalService() {
    if (!ServiceRegistry::has<GlobalService>()) ServiceRegistry::put(new GlobalService(qApp));
    return ServiceRegistry::find<GlobalService>();
}

// Counts the warnings the client logs that contain a marker, passing every line on. An attempt
// whose connection the client gave up on before the stand-in accepted it is seen only here.
class WarningCounter {
public:
    explicit WarningCounter(QString marker) {
        state().marker = std::move(marker);
        state().count = 0;
        state().previous = qInstallMessageHandler(&WarningCounter::handle);
    }
    ~WarningCounter() { qInstallMessageHandler(state().previous); }
    int count() const { return state().count; }

private:
    struct State {
        QString marker;
        std::atomic<int> count{0};
        QtMessageHandler previous = nullptr;
    };
    static State& state() {
        static State s;
        return s;
    }
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (type == QtWarningMsg && message.contains(state().marker)) ++state().count;
        if (state().previous) state().previous(type, context, message);
    }
};

// Counts connections on the control port without answering anything useful.
struct ControlPortWatcher {
    QTcpServer server;
    int connections = 0;
    ControlPortWatcher() {
        server.listen(QHostAddress::LocalHost, 33564);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* s = server.nextPendingConnection()) {
                ++connections;
                s->close();
                s->deleteLater();
            }
        });
    }
};

} // namespace

TEST(ChangeSelect, SwitchesOnlyOnA204WithTheKey) {
    RunningCore core(RunningCore::sampleConfig(kSecret));
    ASSERT_TRUE(core.ready()) << core.errorOutput().toStdString();
    ClashApiService::setSecret(kSecret);
    EXPECT_TRUE(TestSupport::await(ClashApiService::changeSelect(QStringLiteral("JP-auto"))));
    EXPECT_TRUE(core.errorOutput().contains(QStringLiteral("selected JP-auto")));

    struct Case {
        const char* name;
        QString secret;
        QString tag;
    };
    // A wrong key (401) and an unknown member (400) are failed attempts like any other.
    for (const Case& c : {Case{"no key", QString(), QStringLiteral("HK-auto")},
                          Case{"unknown member", kSecret, QStringLiteral("XX-auto")}}) {
        ClashApiService::setSecret(c.secret);
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(TestSupport::await(ClashApiService::changeSelect(c.tag))) << c.name;
        EXPECT_GE(clock.elapsed(), 4 * Timing::scaled(Timing::kSelectGap)) << c.name << ": five attempts, four pauses";
    }
    EXPECT_FALSE(core.errorOutput().contains(QStringLiteral("selected HK-auto")));
}

TEST(ChangeSelect, A200IsNotASwitchAndEveryAttemptIsMade) {
    RunningCore core(RunningCore::sampleConfig(kSecret), {QStringLiteral("FAKECORE_SELECT_STATUS=200")});
    ASSERT_TRUE(core.ready()) << core.errorOutput().toStdString();
    ClashApiService::setSecret(kSecret);
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(TestSupport::await(ClashApiService::changeSelect(QStringLiteral("HK-auto"))));
    EXPECT_GE(clock.elapsed(), 4 * Timing::scaled(Timing::kSelectGap));
    EXPECT_EQ(core.errorOutput().count(QStringLiteral("selected HK-auto")), 5);
}

TEST(ChangeSelect, NoCoreMeansFalseAfterFiveAttempts) {
    ClashApiService::setSecret(kSecret);
    EXPECT_FALSE(TestSupport::await(ClashApiService::changeSelect(QStringLiteral("HK-auto"))));
}

TEST(UrlTest, NothingIsSentWhileTheProxyIsOff) {
    ControlPortWatcher watcher;
    ASSERT_TRUE(watcher.server.isListening());
    globalService()->setProxyEnabled(false);
    TestSupport::await(ClashApiService::urlTest());
    TestSupport::spin(100);
    EXPECT_EQ(watcher.connections, 0);
    EXPECT_EQ(globalService()->nodeDelays()->size(), 0);
}

TEST(UrlTest, WritesTheFigures) {
    RunningCore core(RunningCore::sampleConfig(kSecret));
    ASSERT_TRUE(core.ready()) << core.errorOutput().toStdString();
    ClashApiService::setSecret(kSecret);
    auto* delays = globalService()->nodeDelays();
    delays->set(QStringLiteral("US-auto"), 77); // a member that fails keeps its old figure
    globalService()->setProxyEnabled(true);

    TestSupport::await(ClashApiService::urlTest());
    EXPECT_EQ(delays->value(QStringLiteral("HK-auto")), 85);
    EXPECT_EQ(delays->value(QStringLiteral("auto")), 6);
    EXPECT_EQ(delays->value(QStringLiteral("SG-auto")), 6001);
    EXPECT_GE(delays->value(QStringLiteral("JP-auto")), 20);
    EXPECT_LE(delays->value(QStringLiteral("JP-auto")), 60);
    EXPECT_EQ(delays->value(QStringLiteral("US-auto")), 77);
}

TEST(UrlTest, OneHangingMemberCostsOnlyItsOwnFigure) {
    // The core gives its tests the 10 s it is told and then a moment to tear down the hanging
    // one; a fifth of real time leaves the margin the client waits beyond that visible.
    Timing::setScale(0.2);
    RunningCore core(RunningCore::sampleConfig(kSecret), {QStringLiteral("FAKECORE_DELAY_HANG=HK-auto")});
    ASSERT_TRUE(core.ready()) << core.errorOutput().toStdString();
    ClashApiService::setSecret(kSecret);
    auto* delays = globalService()->nodeDelays();
    globalService()->setProxyEnabled(true);

    QElapsedTimer clock;
    clock.start();
    TestSupport::await(ClashApiService::urlTest());
    EXPECT_GE(clock.elapsed(), 0.95 * Timing::scaled(10'000)) << "the core answered only at its limit";
    EXPECT_FALSE(delays->contains(QStringLiteral("HK-auto")));
    EXPECT_EQ(delays->value(QStringLiteral("auto")), 6);
    EXPECT_EQ(delays->value(QStringLiteral("SG-auto")), 6001);
    EXPECT_TRUE(delays->contains(QStringLiteral("JP-auto")));
}

TEST(UrlTest, AnAnswerLaterThanTheTimeOutChangesNothing) {
    // The client waits 12 s, 600 ms here; the core answers after its 6 s test and 1.5 s more.
    Timing::setLimitScale(0.05); // the limit is what this test studies
    RunningCore core(RunningCore::sampleConfig(kSecret), {QStringLiteral("FAKECORE_DELAY_SLOW_MS=1500")});
    ASSERT_TRUE(core.ready()) << core.errorOutput().toStdString();
    ClashApiService::setSecret(kSecret);
    globalService()->setProxyEnabled(true);
    TestSupport::await(ClashApiService::urlTest());
    TestSupport::spin(100);
    EXPECT_EQ(globalService()->nodeDelays()->size(), 0);
}

TEST(TrafficStream, DeliversSpeedTextsOfRealTrafficAndStopsWhenCancelled) {
    RunningCore core(RunningCore::sampleConfig(kSecret));
    ASSERT_TRUE(core.ready()) << core.errorOutput().toStdString();
    ClashApiService::setSecret(kSecret);
    LoopbackSite site(QByteArray(200 * 1024, 'x'));

    QStringList downs;
    bool ended = false;
    auto subscription = TestSupport::await(ClashApiService::fetchTrafficStream(
        [&](const QString&, const QString& down) { downs << down; }, [&] { ended = true; }, [&](const QString&) { ended = true; }));
    ASSERT_TRUE(subscription);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return downs.contains(QStringLiteral("0.0 k/s")); })) << "idle rates come as they are";
    EXPECT_EQ(fetchThroughProxy(site.port()).size(), 200 * 1024);
    EXPECT_TRUE(fetchUntil(site, [&] { return downs.size() > downs.count(QStringLiteral("0.0 k/s")); }))
        << downs.join(QLatin1Char(',')).toStdString();

    subscription->cancel();
    const qsizetype seen = downs.size();
    // A stale stream must not hold a connection that control calls queue behind.
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(TestSupport::await(ClashApiService::changeSelect(QStringLiteral("SG-auto"))));
    EXPECT_LT(clock.elapsed(), Timing::limit(Timing::kSelectTimeout));
    TestSupport::spin(200);
    EXPECT_EQ(downs.size(), seen);
    EXPECT_FALSE(ended);
}

TEST(TrafficStream, UnreadableChunksAreSkippedAndTheEndIsReported) {
    for (const char* mode : {"garbage", "double"}) {
        RunningCore core(RunningCore::sampleConfig(kSecret),
                         {QStringLiteral("FAKECORE_TRAFFIC_CHUNKS=") + QLatin1String(mode), QStringLiteral("FAKECORE_TRAFFIC_END_AFTER=4")});
        ASSERT_TRUE(core.ready()) << core.errorOutput().toStdString();
        ClashApiService::setSecret(kSecret);
        int data = 0, done = 0, errors = 0;
        auto subscription = TestSupport::await(ClashApiService::fetchTrafficStream(
            [&](const QString&, const QString&) { ++data; }, [&] { ++done; }, [&](const QString&) { ++errors; }));
        ASSERT_TRUE(subscription) << mode;
        EXPECT_TRUE(TestSupport::waitUntil([&] { return done + errors > 0; })) << mode;
        EXPECT_EQ(data, 0) << mode;
        EXPECT_EQ(done, 1) << mode;
        EXPECT_EQ(errors, 0) << mode;
    }
}

TEST(TrafficStream, NothingWhenNoCoreAnswers) {
    bool called = false;
    auto subscription = TestSupport::await(ClashApiService::fetchTrafficStream(
        [&](const QString&, const QString&) { called = true; }, [&] { called = true; }, [&](const QString&) { called = true; }));
    EXPECT_FALSE(subscription);
    TestSupport::spin(50);
    EXPECT_FALSE(called);
}

TEST(TrafficStream, AResponseThatNeverBeginsGivesUpAfterTheOpenTimeOut) {
    // Accepts and then says nothing; the 30 s limit takes 1.5 s here.
    Timing::setLimitScale(0.05);
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 33564));
    QElapsedTimer clock;
    clock.start();
    auto subscription = TestSupport::await(
        ClashApiService::fetchTrafficStream([](const QString&, const QString&) {}, [] {}, [](const QString&) {}));
    EXPECT_FALSE(subscription);
    EXPECT_GE(clock.elapsed(), Timing::limit(Timing::kTrafficOpenTimeout) * 95 / 100); // a precise timer, but a tolerance all the same
}

// A core that floods its traffic stream. While the interface thread stalls, the network may
// take in no more than the stream's small buffer (and what the system's socket buffers hold);
// a line beyond a few KB ends the stream as failed, so the caller reopens it later.
TEST(TrafficStream, AFloodIsHeldToTheStreamsBoundsAndAnOverlongLineDropsIt) {
    QByteArray reports;
    while (reports.size() < 64 * 1024) reports += "{\"up\":1024,\"down\":2048}\n";
    struct Case {
        const char* name;
        QByteArray piece;
        bool dropped;
    };
    for (const Case& c : {Case{"no line feeds at all", QByteArray(64 * 1024, 'x'), true},
                          Case{"lines of 8 KB", QByteArray(8 * 1024, '7') + '\n', true},
                          Case{"64 KB chunks of reports", reports, false}}) {
        FloodingControlApi core("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n", c.piece);
        ASSERT_TRUE(core.listening()) << c.name;
        QStringList downs;
        QStringList failures;
        auto subscription = TestSupport::await(ClashApiService::fetchTrafficStream(
            [&](const QString&, const QString& down) { downs << down; }, [&] { failures << QStringLiteral("done"); },
            [&](const QString& failure) { failures << failure; }));
        ASSERT_TRUE(subscription) << c.name;

        QThread::msleep(1500); // the interface thread stalls; the core goes on
        EXPECT_LT(core.sent(), 32 * 1024 * 1024) << c.name << ": the stream took in " << core.sent() << " bytes";

        if (c.dropped) {
            EXPECT_TRUE(TestSupport::waitUntil([&] { return !failures.isEmpty(); }, 5000)) << c.name;
            EXPECT_TRUE(failures.value(0).contains(QStringLiteral("longer than"))) << c.name << ": " << failures.value(0).toStdString();
            EXPECT_FALSE(subscription->isActive()) << c.name;
            EXPECT_TRUE(downs.isEmpty()) << c.name;
        } else {
            EXPECT_TRUE(TestSupport::waitUntil([&] { return downs.contains(QStringLiteral("2.0 k/s")); }, 5000)) << c.name;
            TestSupport::spin(1000);
            EXPECT_TRUE(failures.isEmpty()) << c.name << ": " << failures.join(QLatin1Char(',')).toStdString();
            EXPECT_TRUE(subscription->isActive()) << c.name;
        }
        subscription.reset();
    }
}

// The switch and delay answers are read whole; one that never ends fails its call instead of
// growing without end.
TEST(ControlAnswers, AnEndlessAnswerFailsTheCall) {
    FloodingControlApi core("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n{", QByteArray("\"HK-auto\":85,").repeated(4096));
    ASSERT_TRUE(core.listening());
    ClashApiService::setSecret(kSecret);
    globalService()->setProxyEnabled(true);

    bool delayDone = false;
    auto measuring = [&]() -> QCoro::Task<> {
        co_await ClashApiService::urlTest();
        delayDone = true;
    };
    auto delayTask = measuring();
    EXPECT_TRUE(TestSupport::waitUntil([&] { return delayDone; })) << "the delay test never ended";
    EXPECT_FALSE(globalService()->nodeDelays()->contains(QStringLiteral("HK-auto")));

    WarningCounter failedAttempts(QStringLiteral("outboundTag: HK-auto failed"));
    std::optional<bool> switched;
    auto switching = [&]() -> QCoro::Task<> { switched = co_await ClashApiService::changeSelect(QStringLiteral("HK-auto")); };
    auto switchTask = switching();
    EXPECT_TRUE(TestSupport::waitUntil([&] { return switched.has_value(); })) << "the switch never ended";
    EXPECT_EQ(switched, std::optional<bool>(false));
    EXPECT_EQ(failedAttempts.count(), 5) << "five switch attempts, each failed";
    // On a busy machine an attempt may give up before its connection is accepted; those that
    // got through were each cut off.
    EXPECT_GE(core.requests(), 1);
}

// Delays no test can measure (below zero, beyond what a figure holds) are left out: such a
// member keeps the figure it had, and never reads as fast.
TEST(UrlTest, DelaysOutOfRangeAreIgnored) {
    TestSupport::ScriptedHttpServer core({.pieces = {R"({"HK-auto":-5,"JP-auto":2147483648,"SG-auto":18446744073709551615,)"
                                                     R"("US-auto":-9223372036854775808,"auto":850})"}});
    core.close();
    ASSERT_TRUE(core.listen(QHostAddress::LocalHost, 33564));
    auto* delays = globalService()->nodeDelays();
    delays->set(QStringLiteral("HK-auto"), 77);
    globalService()->setProxyEnabled(true);

    TestSupport::await(ClashApiService::urlTest());
    EXPECT_EQ(delays->value(QStringLiteral("auto")), 85) << "the rest of the answer stands";
    EXPECT_EQ(delays->value(QStringLiteral("HK-auto")), 77);
    for (const char* tag : {"JP-auto", "SG-auto", "US-auto"}) EXPECT_FALSE(delays->contains(QLatin1String(tag))) << tag;
}
