/*
 * Exercises ConnectionBtn from press to final status, with a ScriptedCore in place of the real
 * supervisor. The fixture signs in, registers a GlobalService and gives the button its core; tests
 * then set the core's behaviour or the current status and activate the button. handlerConnect() is
 * awaited where the whole activation matters, while press() returns at once and lets a test act in
 * the middle of one. Results are read from GlobalService's status, the Overlay's toasts and
 * loading flag, and the core's count of starts.
 */
#include "ConnectionBtn.h"
#include "CoreService.h"
#include "DevBackend.h"
#include "GlobalService.h"
#include "Navigator.h"
#include "Overlay.h"
#include "ScriptedCore.h"
#include "ServiceRegistry.h"
#include "StartupGate.h"
#include "StorageError.h"
#include "TestSupport.h"
#include "Timing.h"

#include "SignedInClient.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using TestSupport::await;

namespace {

// Tests mostly compare the whole list, so that an extra or repeated toast fails them just as a
// missing one does.
QStringList toasts() { return ServiceRegistry::find<Overlay>()->toasts(); }

class ConnectionBtnTest : public ::testing::Test {
protected:
    void SetUp() override {
        user = signInToBackend(backend);
        // A failed assertion here makes GoogleTest skip the test body, so no test runs on a client
        // that is not signed in.
        ASSERT_TRUE(user->isLogin());
        global = ServiceRegistry::put(new GlobalService(qApp));
        btn = std::make_unique<ConnectionBtn>();
        btn->setCoreService(&core);
    }

    // Runs one activation to its end and returns the statuses it went through.
    QStringList activate() {
        QStringList seen;
        // Only changes made during the activation are collected; a status set beforehand, such as
        // Started before a disconnect, is not in the list.
        auto c = QObject::connect(global, &GlobalService::connectionStatusChanged, [&] { seen << global->connectionStatus(); });
        await(btn->handlerConnect());
        // The lambda refers to the local list, so it must be disconnected before the function
        // returns; a later status change would otherwise write to a list that is gone.
        QObject::disconnect(c);
        return seen;
    }

    TestSupport::DevBackend backend;
    UserController* user = nullptr;
    GlobalService* global = nullptr;
    ScriptedCore core;
    // Declared after the core it points to, and therefore destroyed before it.
    std::unique_ptr<ConnectionBtn> btn;
};

} // namespace

TEST(ConnectionBtnSignedOut, ActivationAsksForSignInAndChangesNothing) {
    ServiceRegistry::put(new GlobalService(qApp));
    ScriptedCore core;
    ConnectionBtn btn;
    btn.setCoreService(&core);
    await(btn.handlerConnect());
    EXPECT_EQ(toasts(), QStringList{"请先登录"});
    EXPECT_EQ(ServiceRegistry::find<Navigator>()->pages(), QStringList{"LoginPage"});
    EXPECT_EQ(btn.status(), "Stopped");
    EXPECT_EQ(core.starts, 0);
}

TEST_F(ConnectionBtnTest, StartThatFailsEndsStoppedWithOneToastAndNoOverlay) {
    core.startResult = false;
    // Taken as a baseline, because signing in may have fetched the profile already; only the one
    // extra fetch counts.
    const int profileFetches = backend.count("/api/v1/auth/user");
    EXPECT_EQ(activate(), (QStringList{"Starting", "Stopped"}));
    EXPECT_EQ(toasts(), QStringList{"连接失败，请重试"});
    EXPECT_FALSE(ServiceRegistry::find<Overlay>()->loading());
    EXPECT_EQ(backend.count("/api/v1/auth/user"), profileFetches + 1) << "the press refreshes the profile from the backend";
}

TEST_F(ConnectionBtnTest, LaunchedButNeverStartedIsATimeOut) {
    // The start itself succeeds but the status never becomes Started. The toast differs from the
    // one for a start that does not return, which the next test covers.
    core.startConnects = false;
    EXPECT_EQ(activate(), (QStringList{"Starting", "Stopped"}));
    EXPECT_EQ(toasts(), QStringList{"连接超时，请重试"});
    EXPECT_FALSE(ServiceRegistry::find<Overlay>()->loading());
}

TEST_F(ConnectionBtnTest, StartOverTwentySecondsIsReportedButNotCancelled) {
    Timing::setLimitScale(0.2); // the 20 s limit takes 4 s
    core.startMs = 3'600'000; // an hour: it never ends within the test
    // Returns after about 4 s although the start is still pending: the button stops waiting and
    // frees itself without the core having finished.
    EXPECT_EQ(activate(), (QStringList{"Starting", "Stopped"}));
    EXPECT_EQ(toasts(), QStringList{"连接超时，请检查网络后重试"});
    EXPECT_FALSE(ServiceRegistry::find<Overlay>()->loading());
    EXPECT_FALSE(btn->busy());
}

TEST_F(ConnectionBtnTest, RaisedFailuresAreClassified) {
    core.startThrows = true;
    // This text mentions both the configuration (配置) and a denied permission, and the permission
    // toast is expected to win. The second text names only config.json and gets the configuration
    // toast.
    core.raiseText = QStringLiteral("写入配置失败: permission denied");
    activate();
    EXPECT_EQ(toasts().last(), "请在系统设置中允许VPN权限");
    core.raiseText = QStringLiteral("config.json: no space left");
    activate();
    EXPECT_EQ(toasts().last(), "VPN配置错误，请重新设置");
    EXPECT_EQ(btn->status(), "Stopped");
    EXPECT_EQ(toasts().size(), 2);
}

namespace {
// A supervisor whose start finds the data folder read-only or the disk full, as the real one
// reports it.
class CoreOnAFullDisk : public ScriptedCore {
public:
    QCoro::Task<bool> start() override {
        // The co_await makes this a coroutine, so the exception is kept in the task and reaches
        // whoever awaits it; in a plain function it would escape from the call to start() itself.
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        throw StorageError("cannot write /data/config.json: No space left on device");
    }
};
} // namespace

// Nothing the user can set mends a disk that refuses writes: the toast says what is wrong, and
// the log names the path.
TEST_F(ConnectionBtnTest, ADataFolderThatCannotBeWrittenIsSaidSo) {
    CoreOnAFullDisk full;
    btn->setCoreService(&full);
    EXPECT_EQ(activate(), (QStringList{"Starting", "Stopped"}));
    // The raised text contains config.json, like the second one in RaisedFailuresAreClassified,
    // yet it must not end in the configuration toast.
    EXPECT_EQ(toasts(), QStringList{"无法写入数据目录，请检查磁盘空间和权限"});
    EXPECT_FALSE(btn->busy());
}

TEST_F(ConnectionBtnTest, SecondPressDuringTheProfileRefreshStartsNothing) {
    core.startResult = false;
    // Set after the fixture has signed in, so the 300 ms delay falls on the refresh made by the
    // press and leaves room for the second one.
    backend.fault({{"path", "/api/v1/auth/user"}, {"delay_ms", 300}});
    btn->press();
    EXPECT_TRUE(btn->busy());
    EXPECT_EQ(btn->status(), "Stopped") << "the status moves only after the refresh";
    btn->press();
    EXPECT_EQ(toasts(), QStringList{"正在连接中，请稍候..."});
    ASSERT_TRUE(TestSupport::waitUntil([this] { return !btn->busy(); }));
    EXPECT_EQ(core.starts, 1);
}

// The home page is drawn while start-up still signs in: a press then waits for it under the busy
// indicator, more presses add nothing, and the one press runs when the gate opens.
TEST_F(ConnectionBtnTest, PressBeforeStartUpHasSignedInWaitsAndRunsOnce) {
    auto* gate = ServiceRegistry::find<StartupGate>();
    // The previous test's press gets through without touching the gate, so it has to be closed
    // here for the press to wait.
    gate->close();
    btn->press();
    btn->press();
    // Gives a press that ignored the gate time to reach the core before the count of starts is
    // checked.
    TestSupport::spin(100);
    EXPECT_TRUE(ServiceRegistry::find<Overlay>()->loading());
    EXPECT_EQ(core.starts, 0);
    EXPECT_EQ(btn->status(), "Stopped");
    gate->open();
    ASSERT_TRUE(TestSupport::waitUntil([this] { return btn->status() == "Started" && !btn->busy(); }));
    EXPECT_EQ(core.starts, 1);
    EXPECT_TRUE(toasts().isEmpty()) << "the second press is no second connect";
    EXPECT_FALSE(ServiceRegistry::find<Overlay>()->loading());
}

TEST_F(ConnectionBtnTest, PressWhileMovingOnlyShowsTheMatchingToast) {
    global->setConnectionStatus(ConnectionStatus::Starting);
    await(btn->handlerConnect());
    global->setConnectionStatus(ConnectionStatus::Stopping);
    await(btn->handlerConnect());
    // A status the button does not know: no toast, no start, and the status stays as it was, hence
    // two toasts for three presses.
    global->setConnectionStatus(QStringLiteral("Paused"));
    await(btn->handlerConnect());
    EXPECT_EQ(toasts(), (QStringList{"正在连接中，请稍候...", "正在断开连接，请稍候..."}));
    EXPECT_EQ(core.starts, 0);
    EXPECT_EQ(global->connectionStatus(), "Paused");
}

TEST_F(ConnectionBtnTest, StopWhoseStatusNeverArrivesIsForcedStoppedSilently) {
    // The stop never brings the status to Stopped, so the Stopped seen below has to come from the
    // button.
    core.stopLands = false;
    global->setConnectionStatus(ConnectionStatus::Started);
    EXPECT_EQ(activate(), (QStringList{"Stopping", "Stopped"}));
    EXPECT_TRUE(toasts().isEmpty());
    EXPECT_FALSE(ServiceRegistry::find<Overlay>()->loading());
}

TEST_F(ConnectionBtnTest, MissingSupervisorIsAnOrdinaryFailure) {
    btn->setCoreService(nullptr);
    activate();
    EXPECT_EQ(toasts(), QStringList{"启动失败"});
    // Set by hand so that the second activation takes the disconnect path, which must end in
    // Stopped even with no core to ask.
    global->setConnectionStatus(ConnectionStatus::Started);
    activate();
    EXPECT_EQ(toasts().last(), "断开连接失败");
    EXPECT_EQ(global->connectionStatus(), "Stopped");
}

// The idle shimmer plays only while disconnected, one sweep at a time.
TEST_F(ConnectionBtnTest, ShimmerPlaysOnlyWhileStopped) {
    EXPECT_TRUE(TestSupport::waitUntil([this] { return btn->shimmerPlaying(); }));
    EXPECT_TRUE(btn->showLabel());
    EXPECT_TRUE(TestSupport::waitUntil([this] { return btn->shimmerSweep() > -2.0; })) << "the band moves";
    global->setConnectionStatus(ConnectionStatus::Started);
    // Checked without waiting: the shimmer has to stop within the status change itself, not at the
    // end of its sweep.
    EXPECT_FALSE(btn->shimmerPlaying());
    EXPECT_EQ(btn->shimmerSweep(), -2.0) << "and is put back off the face";
    EXPECT_FALSE(btn->showLabel());
    EXPECT_TRUE(btn->showRipple());
    // Created after the shimmer has stopped, so that its stopping is not counted; three full
    // intervals must then pass without a new play.
    QSignalSpy plays(btn.get(), &ConnectionBtn::shimmerPlayingChanged);
    TestSupport::spin(3 * Timing::scaled(ConnectionBtn::kShimmerEvery));
    EXPECT_EQ(plays.count(), 0);
}
