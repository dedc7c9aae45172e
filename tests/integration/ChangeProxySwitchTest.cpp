#include "CacheUtils.h"
#include "ChangeProxyPage.h"
#include "CoreService.h"
#include "DevBackend.h"
#include "GlobalService.h"
#include "Navigator.h"
#include "Overlay.h"
#include "ServiceRegistry.h"
#include "SignedInClient.h"
#include "TestSupport.h"
#include "Timing.h"

#include <QCoroTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>

using TestSupport::await;

namespace {

// A core supervisor whose every answer and every delay the test decides. It moves the shared
// status the way the real one does, and counts how many of its operations overlap.
class ScriptedCore : public CoreService {
public:
    explicit ScriptedCore(GlobalService* global) : CoreService(global), m_global(global) {}

    int startMs = 0;
    int stopMs = 0;
    bool startResult = true;
    bool startThrows = false;
    enum class Select { Confirms, Refuses, Throws } select = Select::Confirms;

    void reset() {
        startMs = stopMs = 0;
        startResult = true;
        startThrows = false;
        select = Select::Confirms;
    }

    int inFlight = 0;
    int mostInFlight = 0;
    int starts = 0;
    QStringList selected;

    QCoro::Task<bool> start() override {
        Busy busy(this);
        ++starts;
        co_await QCoro::sleepFor(std::chrono::milliseconds(startMs));
        if (startThrows) throw std::runtime_error("the configuration could not be written");
        if (startResult) co_await setSystemProxy();
        co_return startResult;
    }
    QCoro::Task<> stop() override {
        Busy busy(this);
        co_await QCoro::sleepFor(std::chrono::milliseconds(stopMs));
        co_await clearSystemProxy();
    }
    QCoro::Task<> setSystemProxy() override {
        m_global->setProxyEnabled(true, true);
        m_global->setConnectionStatus(ConnectionStatus::Started, true);
        co_return;
    }
    QCoro::Task<> clearSystemProxy() override {
        m_global->setProxyEnabled(false, true);
        m_global->setConnectionStatus(ConnectionStatus::Stopped, true);
        co_return;
    }
    QCoro::Task<bool> selectOutbound(QString, QString tag) override {
        if (select == Select::Throws) throw std::runtime_error("control API unreachable");
        if (select == Select::Refuses) co_return false;
        selected << tag;
        co_return true;
    }

private:
    struct Busy {
        ScriptedCore* core;
        explicit Busy(ScriptedCore* c) : core(c) { core->mostInFlight = std::max(core->mostInFlight, ++core->inFlight); }
        ~Busy() { --core->inFlight; }
    };
    GlobalService* m_global;
};

QString lastToast() { return Overlay::instance()->toasts().value(Overlay::instance()->toasts().size() - 1); }

class ChangeProxySwitchTest : public ::testing::Test {
protected:
    void SetUp() override {
        user = signInToBackend(backend);
        ASSERT_TRUE(user->isLogin());
        global = ServiceRegistry::put(new GlobalService(qApp));
        core = new ScriptedCore(global);
        page = std::make_unique<ChangeProxyPage>();
        page->setCoreService(core);
    }

    void connect() {
        await(core->setSystemProxy());
    }

    // Longer than the page allows a start or a stop.
    static int beyondAllowance() { return Timing::scaled(Timing::kChangeProxyAllowance) * 3; }

    TestSupport::DevBackend backend;
    UserController* user = nullptr;
    GlobalService* global = nullptr;
    ScriptedCore* core = nullptr;
    std::unique_ptr<ChangeProxyPage> page;
};

} // namespace

TEST_F(ChangeProxySwitchTest, EveryFailureEndsInItsToastAndRecordsOnlyWhenTheSelectionItselfRaised) {
    struct Case {
        const char* name;
        bool connected;
        std::function<void(ScriptedCore*)> script;
        const char* toast;
        QString status; // right when the switch ends
        bool recorded;
    };
    const Case cases[] = {
        {"start reports failure", false, [](ScriptedCore* c) { c->startResult = false; }, "Start Failed! Try again",
         ConnectionStatus::Stopped, false},
        {"start raises", false, [](ScriptedCore* c) { c->startThrows = true; }, "连接失败，请重试", ConnectionStatus::Stopped,
         false},
        {"start outlasts its allowance", false, [](ScriptedCore* c) { c->startMs = beyondAllowance(); }, "连接失败，请重试",
         ConnectionStatus::Stopped, false},
        {"stop outlasts its allowance", true, [](ScriptedCore* c) { c->stopMs = beyondAllowance(); }, "连接失败，请重试",
         ConnectionStatus::Stopped, false},
        {"selection refused", true, [](ScriptedCore* c) { c->select = ScriptedCore::Select::Refuses; }, "连接超时，请重试",
         ConnectionStatus::Started, false},
        {"selection raises", false, [](ScriptedCore* c) { c->select = ScriptedCore::Select::Throws; }, "切换成功",
         ConnectionStatus::Started, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core->reset();
        page = std::make_unique<ChangeProxyPage>();
        page->setCoreService(core);
        if (c.connected) connect();
        else await(core->clearSystemProxy());
        await(CacheUtils::setCurrentProxyNodeName(QStringLiteral("ALL-auto")));
        c.script(core);

        await(page->changeProxy(QStringLiteral("日本"), QStringLiteral("JP-auto")));
        EXPECT_EQ(lastToast(), QString::fromUtf8(c.toast));
        EXPECT_EQ(global->connectionStatus(), c.status);
        EXPECT_EQ(CacheUtils::getCurrentProxyNodeName(), c.recorded ? "JP-auto" : "ALL-auto");
        EXPECT_EQ(page->currentTag(), c.recorded ? "JP-auto" : "HK-auto");
        EXPECT_FALSE(Overlay::instance()->loading());
        // Whatever was left running finishes before the next case.
        EXPECT_TRUE(TestSupport::waitUntil([this] { return core->inFlight == 0; }));
    }
}

TEST_F(ChangeProxySwitchTest, OverlappingTapsEndOnTheLastOneWithoutInterleavingTheCore) {
    connect();
    core->startMs = core->stopMs = 40;
    auto first = page->changeProxy(QStringLiteral("中国香港"), QStringLiteral("HK-auto"));
    auto second = page->changeProxy(QStringLiteral("日本"), QStringLiteral("JP-auto"));
    TestSupport::spin(60); // the first is past its stop; a third tap arrives during its pause or start
    auto third = page->changeProxy(QStringLiteral("美国"), QStringLiteral("US-auto"));
    await(std::move(first));
    await(std::move(second));
    await(std::move(third));

    EXPECT_EQ(core->mostInFlight, 1);
    EXPECT_EQ(core->selected, QStringList{"US-auto"});
    EXPECT_EQ(Overlay::instance()->toasts(), QStringList{"切换成功"});
    EXPECT_EQ(CacheUtils::getCurrentProxyShowName(), "美国,US-auto");
    EXPECT_EQ(global->connectionStatus(), ConnectionStatus::Started);
    EXPECT_TRUE(global->proxyEnabled());
    EXPECT_FALSE(Overlay::instance()->loading());
}

TEST_F(ChangeProxySwitchTest, ClosingThePageDuringASwitchStillRecordsAndReports) {
    core->startMs = 100;
    auto change = page->changeProxy(QStringLiteral("日本"), QStringLiteral("JP-auto"));
    TestSupport::spin(20);
    page.reset();
    await(std::move(change));
    EXPECT_EQ(lastToast(), "切换成功");
    EXPECT_EQ(CacheUtils::getCurrentProxyShowName(), "日本,JP-auto");
    EXPECT_EQ(core->selected, QStringList{"JP-auto"});
}

TEST(ChangeProxySignedOut, OpensTheSignInPageAndLeavesTheCoreAlone) {
    ServiceRegistry::put(new UserController(qApp)); // no session
    auto* global = ServiceRegistry::put(new GlobalService(qApp));
    auto* core = new ScriptedCore(global);
    ChangeProxyPage page;
    page.setCoreService(core);
    await(page.changeProxy(QStringLiteral("日本"), QStringLiteral("JP-auto")));
    EXPECT_EQ(Navigator::instance()->pages(), QStringList{"LoginPageNew"});
    EXPECT_EQ(core->starts, 0);
    EXPECT_FALSE(Overlay::instance()->loading());
    EXPECT_TRUE(Overlay::instance()->toasts().isEmpty());
}
