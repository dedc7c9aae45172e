#include "CacheUtils.h"
#include "ChangeProxyPage.h"
#include "CoreHarness.h"
#include "DevBackend.h"
#include "GlobalService.h"
#include "Overlay.h"
#include "ProxyNodeController.h"
#include "ServiceRegistry.h"
#include "SingBoxServicePc.h"
#include "TestCipher.h"
#include "TestSupport.h"
#include "Timing.h"

#include "../integration/SignedInClient.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

using TestSupport::await;

namespace {

// Figures the page sees (a tenth of the core's milliseconds): HK 85, US 30, JP 45, TW 30,
// SG 6001, CN 10; KR never answers. CN would be the fastest, but the page never lists it;
// TW and US tie, and TW comes first on the page.
const char* kConfig = R"({"log":{"level":"info"},"inbounds":[],
"outbounds":[{"type":"selector","tag":"select","outbounds":["ALL-auto","HK-auto","US-auto","JP-auto","TW-auto","SG-auto","CN-auto","KR-auto"]},
 {"type":"urltest","tag":"ALL-auto","outbounds":["HK-01"],"x_delay_ms":400},
 {"type":"urltest","tag":"HK-auto","outbounds":["HK-01"],"x_delay_ms":850},
 {"type":"urltest","tag":"US-auto","outbounds":["US-01"],"x_delay_ms":300},
 {"type":"urltest","tag":"JP-auto","outbounds":["JP-01"],"x_delay_ms":450},
 {"type":"urltest","tag":"TW-auto","outbounds":["TW-01"],"x_delay_ms":300},
 {"type":"urltest","tag":"SG-auto","outbounds":["SG-01"],"x_delay_ms":6001},
 {"type":"urltest","tag":"CN-auto","outbounds":["CN-01"],"x_delay_ms":100},
 {"type":"urltest","tag":"KR-auto","outbounds":["KR-01"]},
 {"type":"direct","tag":"HK-01"},{"type":"direct","tag":"US-01"},{"type":"direct","tag":"JP-01"},
 {"type":"direct","tag":"TW-01"},{"type":"direct","tag":"SG-01"},{"type":"direct","tag":"CN-01"},
 {"type":"direct","tag":"KR-01"},{"type":"direct","tag":"direct"}],
"experimental":{"clash_api":{"external_controller":"127.0.0.1:13564"}}})";

const QString kConfigPath = QStringLiteral("/api/v1/auth/get_configs");

Json configAnswer() {
    // The same IV has to go into the encryption and into the answer, or the client could not
    // decrypt the configuration.
    const QByteArray iv = "0123456789abcdef";
    return {{"path", kConfigPath.toStdString()},
            {"json",
             {{"code", 0},
              {"message", "success"},
              {"data",
               {{"encrypted", TestSupport::encryptConfig(kConfig, iv).toBase64().toStdString()},
                {"iv", iv.toBase64().toStdString()}}}}}};
}

// Keeps the order of the nodes, so comparing the result checks the sorting as well as the members.
QStringList codesOf(const QList<ProxyNode>& nodes) {
    QStringList codes;
    for (const ProxyNode& n : nodes) codes << n.source;
    return codes;
}

// Counts whole entries equal to the text; a longer toast that merely contains it does not count.
int toastCount(const QString& text) { return int(ServiceRegistry::find<Overlay>()->toasts().count(text)); }
// With no toasts the index is -1, and value() then returns an empty string.
QString lastToast() { return ServiceRegistry::find<Overlay>()->toasts().value(ServiceRegistry::find<Overlay>()->toasts().size() - 1); }

class ChangeProxyPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Pauses at a quarter of real time: long enough for the taps the cases make during them.
        Timing::setScale(0.25);
        // Set before sign-in, so that no request for the configuration can come ahead of it.
        backend.fault(configAnswer());
        user = signInToBackend(backend);
        ASSERT_TRUE(user->isLogin());
        global = ServiceRegistry::put(new GlobalService(qApp));
        await(global->listenCoreConnection());
        core = qobject_cast<SingBoxServicePc*>(global->coreService());
        // The cast gives null for another kind of core service. A fatal failure here keeps the
        // case's body from running with that pointer.
        ASSERT_NE(core, nullptr);
        // The line feed after each batch keeps its last line apart from the first line of the next
        // batch.
        QObject::connect(core, &CoreService::logLines, [this](const QStringList& batch) { coreOutput += batch.join(QLatin1Char('\n')) + QLatin1Char('\n'); });
        ServiceRegistry::put(new ProxyNodeController(qApp));
        page = std::make_unique<ChangeProxyPage>();
    }

    void TearDown() override {
        // The page goes while the services it works with are still there. The wait below keeps
        // this case's core from living on into the next case.
        page.reset();
        await(core->stop());
        EXPECT_TRUE(TestSupport::waitUntil(noCoreLeft, 5000));
    }

    // The member the core last confirmed for the selector.
    QString lastSelected() const {
        const qsizetype at = coreOutput.lastIndexOf(QStringLiteral("selected "));
        // "selected " has 9 characters, so mid() starts at the tag, and section() cuts it at the
        // next white space: "selected JP-auto" gives "JP-auto". Before the first such line the
        // result is empty.
        return at < 0 ? QString() : coreOutput.mid(at + 9).section(QRegularExpression(QStringLiteral("\\s")), 0, 0);
    }

    TestSupport::DevBackend backend;
    UserController* user = nullptr;
    // This pointer and the core's own nothing: qApp is the parent of the GlobalService, and the
    // core is obtained from it.
    GlobalService* global = nullptr;
    SingBoxServicePc* core = nullptr;
    QString coreOutput;
    std::unique_ptr<ChangeProxyPage> page;
};

} // namespace

TEST_F(ChangeProxyPageTest, OpeningWhileDisconnectedListsRegionsAndLeavesEverythingAlone) {
    await(CacheUtils::setCurrentProxyNodeName(QStringLiteral("JP-auto")));
    // A figure no test would produce: HK's configured delay would read 85, so a 7 that survives
    // proves nothing was measured or cleared.
    global->nodeDelays()->set(QStringLiteral("HK-auto"), 7);
    EXPECT_FALSE(page->loaded());

    QElapsedTimer clock;
    clock.start();
    await(page->loadData(global->proxyEnabled()));

    EXPECT_TRUE(page->loaded());
    // The page has its own order, not the configuration's HK, US, JP, TW, SG, CN, KR. ALL-auto has
    // no row either.
    EXPECT_EQ(codesOf(page->nodes()), (QStringList{"HK", "SG", "JP", "TW", "KR", "US"}));
    EXPECT_EQ(page->titles().first(), qMakePair(QStringLiteral("HK"), QStringLiteral("中国香港")));
    EXPECT_EQ(page->currentTag(), "JP-auto");
    EXPECT_EQ(global->nodeDelays()->value(QStringLiteral("HK-auto")), 7) << "figures are kept while disconnected";
    EXPECT_EQ(page->regionRows()->latencyOf(QStringLiteral("HK")), 7);
    // Five passes that find nothing new, with four pauses between them (timers may fire a little early,
    // so the bound only has to tell four pauses from three).
    EXPECT_GE(clock.elapsed(), 3.5 * Timing::scaled(ChangeProxyPage::kDelayPassGap));
    EXPECT_EQ(core->corePid(), 0) << "no switch while disconnected";
    EXPECT_EQ(CacheUtils::getCurrentProxyNodeName(), "JP-auto");
}

TEST_F(ChangeProxyPageTest, SwitchingConnectsRestartsAndGoesBackToAutomatic) {
    await(page->loadData(false));

    // Disconnected: the core is started and the region selected.
    await(page->changeProxy(QStringLiteral("日本"), QStringLiteral("JP-auto")));
    EXPECT_EQ(lastToast(), "切换成功");
    EXPECT_EQ(global->connectionStatus(), ConnectionStatus::Started);
    EXPECT_TRUE(global->proxyEnabled());
    // Kept to prove below that a switch while connected replaces the process.
    const qint64 firstPid = core->corePid();
    EXPECT_NE(firstPid, 0);
    // The switch can be over before the core's log line has been delivered, hence the wait.
    EXPECT_TRUE(TestSupport::waitUntil([this] { return lastSelected() == "JP-auto"; }));
    EXPECT_EQ(CacheUtils::getCurrentProxyNodeName(), "JP-auto");
    // The shown name is stored as the title and the tag joined by a comma.
    EXPECT_EQ(CacheUtils::getCurrentProxyShowName(), "日本,JP-auto");
    EXPECT_EQ(page->currentTag(), "JP-auto");
    EXPECT_FALSE(ServiceRegistry::find<Overlay>()->loading());

    // Connected: a fresh core, then the new region.
    await(page->changeProxy(QStringLiteral("中国香港"), QStringLiteral("HK-auto")));
    EXPECT_EQ(lastToast(), "切换成功");
    EXPECT_NE(core->corePid(), 0);
    // A process id that is neither 0 nor the old one means a new core is running.
    EXPECT_NE(core->corePid(), firstPid);
    EXPECT_TRUE(TestSupport::waitUntil([this] { return lastSelected() == "HK-auto"; }));
    EXPECT_EQ(CacheUtils::getCurrentProxyShowName(), "中国香港,HK-auto");

    // Back to automatic: the tag goes to the core unchanged.
    await(page->changeProxy(QStringLiteral("自动连接"), QStringLiteral("ALL-auto")));
    EXPECT_TRUE(TestSupport::waitUntil([this] { return lastSelected() == "ALL-auto"; }));
    EXPECT_EQ(CacheUtils::getCurrentProxyNodeName(), "ALL-auto");
    EXPECT_EQ(CacheUtils::getCurrentProxyShowName(), "自动连接,ALL-auto");
    EXPECT_TRUE(page->autoSelected());
    // Exactly one success toast for each of the three switches.
    EXPECT_EQ(toastCount(QStringLiteral("切换成功")), 3);
}

TEST_F(ChangeProxyPageTest, RefreshMovesARegionChoiceToTheFastestButNeverTheAutomaticOne) {
    await(page->loadData(false));
    await(page->changeProxy(QStringLiteral("日本"), QStringLiteral("JP-auto")));
    ASSERT_EQ(global->connectionStatus(), ConnectionStatus::Started);
    // The configuration has no such member, so only clearing the table can remove it. If it
    // stayed, its 1 would be the lowest figure of all.
    global->nodeDelays()->set(QStringLiteral("XX-auto"), 1);

    await(page->loadData(true));
    EXPECT_FALSE(global->nodeDelays()->contains(QStringLiteral("XX-auto"))) << "a refresh starts from fresh figures";
    // The core's 300 ms divided by 10.
    EXPECT_EQ(global->nodeDelays()->value(QStringLiteral("US-auto")), 30);
    EXPECT_EQ(page->regionRows()->latencyOf(QStringLiteral("SG")), 6001);
    EXPECT_EQ(page->regionRows()->latencyOf(QStringLiteral("KR")), 58);
    // The choice was JP at 45. TW and US are both at 30, and the tie goes to TW, the earlier row;
    // CN's 10 does not count.
    EXPECT_EQ(CacheUtils::getCurrentProxyShowName(), "中国台湾,TW-auto");
    EXPECT_EQ(page->currentTag(), "TW-auto");
    EXPECT_TRUE(TestSupport::waitUntil([this] { return lastSelected() == "TW-auto"; }));

    await(page->changeProxy(QStringLiteral("自动连接"), QStringLiteral("ALL-auto")));
    // Process id and toast count are taken after the switch to automatic, so that a change in
    // either can only come from the refresh.
    const qint64 pid = core->corePid();
    const int switches = toastCount(QStringLiteral("切换成功"));
    await(page->loadData(true));
    // ALL-auto reads 40 and TW 30, so a faster region was there to move to, and the automatic
    // choice still stays.
    EXPECT_EQ(CacheUtils::getCurrentProxyNodeName(), "ALL-auto");
    EXPECT_EQ(core->corePid(), pid) << "no restart";
    EXPECT_EQ(toastCount(QStringLiteral("切换成功")), switches);
    EXPECT_EQ(global->nodeDelays()->value(QStringLiteral("TW-auto")), 30);
}

TEST_F(ChangeProxyPageTest, AStartWithoutConfigurationRecordsNothing) {
    // Removes the good configuration set up in SetUp, which would otherwise still be there to
    // answer.
    backend.clearFaults();
    backend.fault({{"path", kConfigPath.toStdString()}, {"code", 1000}, {"message", "参数错误"}});
    await(page->changeProxy(QStringLiteral("日本"), QStringLiteral("JP-auto")));
    // Two toasts come in order: the missing configuration first, then the failed start as the last
    // one.
    EXPECT_EQ(toastCount(QStringLiteral("当前没有节点")), 1);
    EXPECT_EQ(lastToast(), "Start Failed! Try again");
    EXPECT_EQ(global->connectionStatus(), ConnectionStatus::Stopped);
    EXPECT_EQ(core->corePid(), 0);
    // Still the automatic choice: the tag is not recorded when the start fails.
    EXPECT_EQ(CacheUtils::getCurrentProxyNodeName(), "ALL-auto");
    EXPECT_EQ(CacheUtils::getCurrentProxyShowName(), "自动连接,ALL-auto");
    EXPECT_FALSE(ServiceRegistry::find<Overlay>()->loading());
}

TEST_F(ChangeProxyPageTest, ClosingThePageLetsRunningWorkFinishWithoutIt) {
    await(page->loadData(false));
    await(page->changeProxy(QStringLiteral("日本"), QStringLiteral("JP-auto")));
    const qint64 pid = core->corePid();

    // A refresh whose page closes during the passes measures on but moves nothing.
    auto load = page->loadData(true);
    // Half a pause is enough to get into the passes and too short for all five with their four
    // pauses.
    TestSupport::spin(Timing::scaled(ChangeProxyPage::kDelayPassGap) / 2);
    page.reset();
    await(std::move(load));
    // With the page open, this refresh would have moved JP to TW, as the refresh case above shows.
    EXPECT_EQ(CacheUtils::getCurrentProxyNodeName(), "JP-auto");
    EXPECT_EQ(core->corePid(), pid);
    EXPECT_EQ(global->nodeDelays()->value(QStringLiteral("TW-auto")), 30);

    // A switch whose page closes at once still records the choice and reports it.
    page = std::make_unique<ChangeProxyPage>();
    const int switches = toastCount(QStringLiteral("切换成功"));
    auto change = page->changeProxy(QStringLiteral("中国香港"), QStringLiteral("HK-auto"));
    // A QCoro task starts running when it is called, so the switch has already reached its first
    // suspension when the page is destroyed.
    page.reset();
    await(std::move(change));
    EXPECT_EQ(toastCount(QStringLiteral("切换成功")), switches + 1);
    EXPECT_EQ(CacheUtils::getCurrentProxyShowName(), "中国香港,HK-auto");
    EXPECT_EQ(global->connectionStatus(), ConnectionStatus::Started);
    EXPECT_TRUE(TestSupport::waitUntil([this] { return lastSelected() == "HK-auto"; }));
}

TEST_F(ChangeProxyPageTest, OverlappingSwitchesEndOnTheLastChoiceWithOneCore) {
    await(page->loadData(false));
    await(page->changeProxy(QStringLiteral("日本"), QStringLiteral("JP-auto")));
    const int switches = toastCount(QStringLiteral("切换成功"));

    auto first = page->changeProxy(QStringLiteral("中国香港"), QStringLiteral("HK-auto"));
    // Half the pause puts the second call inside the first one's switch, before the first has sent
    // its tag to the core.
    TestSupport::spin(Timing::scaled(ChangeProxyPage::kSwitchPause) / 2); // the first is in its restart
    auto second = page->changeProxy(QStringLiteral("美国"), QStringLiteral("US-auto"));
    await(std::move(second));
    // Both tasks must be finished before the checks, or the first could still change the cache or
    // show a toast afterwards.
    await(std::move(first));

    EXPECT_EQ(CacheUtils::getCurrentProxyShowName(), "美国,US-auto");
    EXPECT_EQ(page->currentTag(), "US-auto");
    EXPECT_EQ(toastCount(QStringLiteral("切换成功")), switches + 1) << "the superseded switch reports nothing";
    EXPECT_EQ(global->connectionStatus(), ConnectionStatus::Started);
    EXPECT_TRUE(global->proxyEnabled());
    EXPECT_NE(core->corePid(), 0);
    EXPECT_TRUE(TestSupport::waitUntil([this] { return lastSelected() == "US-auto"; }));
    // The first switch gave up before its tag reached the core; it was not merely overridden by
    // the second.
    EXPECT_FALSE(coreOutput.contains(QStringLiteral("selected HK-auto")));
    EXPECT_FALSE(ServiceRegistry::find<Overlay>()->loading());
}
