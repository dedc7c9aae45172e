/*
 * Drives ChangeProxyPage::changeProxy against a scripted core and checks what a change of node
 * leaves behind: toast, connection status, cached node name, the page's tag and the loading
 * overlay. The fixture signs in to a DevBackend, registers a GlobalService and hands the page a
 * ScriptedCore, whose results, delays and exceptions each test sets beforehand. Outcomes are read
 * from shared places, the Overlay, GlobalService and CacheUtils, rather than from a result of
 * changeProxy. One test does without the fixture to cover a user with no session.
 */
#include "CacheUtils.h"
#include "ChangeProxyPage.h"
#include "CoreService.h"
#include "DevBackend.h"
#include "GlobalService.h"
#include "Navigator.h"
#include "Overlay.h"
#include "ScriptedCore.h"
#include "ServiceRegistry.h"
#include "SignedInClient.h"
#include "TestSupport.h"
#include "Timing.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using TestSupport::await;

namespace {

// With no toast shown the index is -1, for which value() gives an empty string instead of failing.
QString lastToast() { return ServiceRegistry::find<Overlay>()->toasts().value(ServiceRegistry::find<Overlay>()->toasts().size() - 1); }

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

    // Goes straight to the core, so a test starts out connected without a switch by the page and
    // without its toast.
    void connect() {
        await(core->setSystemProxy());
    }

    // Longer than the page allows a start or a stop.
    static int beyondAllowance() { return Timing::limit(ChangeProxyPage::kSwitchAllowance) * 3; }

    TestSupport::DevBackend backend;
    UserController* user = nullptr;
    GlobalService* global = nullptr;
    ScriptedCore* core = nullptr;
    std::unique_ptr<ChangeProxyPage> page;
};

} // namespace

TEST_F(ChangeProxySwitchTest, EveryFailureEndsInItsToastAndRecordsOnlyWhenTheSelectionItselfRaised) {
    // Has to precede the scripts below: beyondAllowance() reads the scale when a script runs, and
    // so gives 3 s against an allowance of 1 s.
    Timing::setLimitScale(0.2); // the 5 s allowance takes 1 s
    struct Case {
        const char* name;
        bool connected;
        std::function<void(ScriptedCore*)> script;
        const char* toast;
        QString status; // right when the switch ends
        bool recorded;
    };
    // The two selection rows differ on purpose: a refused selection leaves the old node recorded,
    // though the status is Started, while one that raises counts as a finished switch, with the
    // success toast and JP-auto recorded.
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
        // The previous case waited for inFlight to fall to 0, so a 3 s start that outlived its
        // allowance cannot land on the state reset here.
        core->reset();
        page = std::make_unique<ChangeProxyPage>();
        page->setCoreService(core);
        if (c.connected) connect();
        else await(core->clearSystemProxy());
        // ALL-auto is neither the target JP-auto nor the HK-auto that the page's tag is expected
        // to keep, so a wrong write to the cache shows up as such.
        await(CacheUtils::setCurrentProxyNodeName(QStringLiteral("ALL-auto")));
        // Applied after the set-up awaits, so that the failure or delay meets the switch under
        // test and not the connecting or clearing above.
        c.script(core);

        await(page->changeProxy(QStringLiteral("日本"), QStringLiteral("JP-auto")));
        EXPECT_EQ(lastToast(), QString::fromUtf8(c.toast));
        EXPECT_EQ(global->connectionStatus(), c.status);
        EXPECT_EQ(CacheUtils::getCurrentProxyNodeName(), c.recorded ? "JP-auto" : "ALL-auto");
        EXPECT_EQ(page->currentTag(), c.recorded ? "JP-auto" : "HK-auto");
        EXPECT_FALSE(ServiceRegistry::find<Overlay>()->loading());
        // Whatever was left running finishes before the next case.
        EXPECT_TRUE(TestSupport::waitUntil([this] { return core->inFlight == 0; }));
    }
}

TEST_F(ChangeProxySwitchTest, OverlappingTapsEndOnTheLastOneWithoutInterleavingTheCore) {
    connect();
    // At 40 ms each, a stop and a start need at least 80 ms, so the 60 ms wait below cannot
    // outlast the first switch.
    core->startMs = core->stopMs = 40;
    // The tasks are kept and awaited only after the third call; awaiting each one here would run
    // the switches one after another, with no overlap.
    auto first = page->changeProxy(QStringLiteral("中国香港"), QStringLiteral("HK-auto"));
    auto second = page->changeProxy(QStringLiteral("日本"), QStringLiteral("JP-auto"));
    TestSupport::spin(60); // the first is past its stop; a third tap arrives during its pause or start
    auto third = page->changeProxy(QStringLiteral("美国"), QStringLiteral("US-auto"));
    await(std::move(first));
    await(std::move(second));
    await(std::move(third));

    EXPECT_EQ(core->mostInFlight, 1);
    // The list holds the last tap alone: the two overtaken switches neither select their node nor
    // show a toast.
    EXPECT_EQ(core->selected, QStringList{"US-auto"});
    EXPECT_EQ(ServiceRegistry::find<Overlay>()->toasts(), QStringList{"切换成功"});
    EXPECT_EQ(CacheUtils::getCurrentProxyShowName(), "美国,US-auto");
    EXPECT_EQ(global->connectionStatus(), ConnectionStatus::Started);
    EXPECT_TRUE(global->proxyEnabled());
    EXPECT_FALSE(ServiceRegistry::find<Overlay>()->loading());
}

TEST_F(ChangeProxySwitchTest, ClosingThePageDuringASwitchStillRecordsAndReports) {
    core->startMs = 100;
    auto change = page->changeProxy(QStringLiteral("日本"), QStringLiteral("JP-auto"));
    TestSupport::spin(20);
    // 20 ms into a start of 100 ms the switch is still under way, so the rest of it has to manage
    // without the page object.
    page.reset();
    await(std::move(change));
    EXPECT_EQ(lastToast(), "切换成功");
    EXPECT_EQ(CacheUtils::getCurrentProxyShowName(), "日本,JP-auto");
    EXPECT_EQ(core->selected, QStringList{"JP-auto"});
}

// A suite name of its own, because GoogleTest does not allow TEST and TEST_F to share one.
TEST(ChangeProxySignedOut, OpensTheSignInPageAndLeavesTheCoreAlone) {
    ServiceRegistry::put(new UserController(qApp)); // no session
    auto* global = ServiceRegistry::put(new GlobalService(qApp));
    auto* core = new ScriptedCore(global);
    ChangeProxyPage page;
    page.setCoreService(core);
    await(page.changeProxy(QStringLiteral("日本"), QStringLiteral("JP-auto")));
    EXPECT_EQ(ServiceRegistry::find<Navigator>()->pages(), QStringList{"LoginPage"});
    EXPECT_EQ(core->starts, 0);
    EXPECT_FALSE(ServiceRegistry::find<Overlay>()->loading());
    EXPECT_TRUE(ServiceRegistry::find<Overlay>()->toasts().isEmpty());
}
