#include "Async.h"
#include "ConnectionBtn.h"
#include "CoreService.h"
#include "DevBackend.h"
#include "GlobalService.h"
#include "Navigator.h"
#include "Overlay.h"
#include "ServiceRegistry.h"
#include "TestSupport.h"
#include "Timing.h"

#include "SignedInClient.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using TestSupport::await;

namespace {

// A supervisor that does what a test tells it: the failures a real core cannot be made to
// produce on demand (a start that never ends, a start that raises, a stop that never lands).
class ScriptedCore : public CoreService {
public:
    enum class Start { False, Raise, Never, TrueWithoutStarted };
    Start start_ = Start::False;
    QString raiseText;
    int starts = 0;

    QCoro::Task<bool> start() override {
        ++starts;
        switch (start_) {
        case Start::False: co_return false;
        case Start::Raise: throw std::runtime_error(raiseText.toStdString());
        case Start::Never: co_await Async::sleep(3'600'000); co_return true;
        case Start::TrueWithoutStarted: co_return true;
        }
        co_return false;
    }
    QCoro::Task<> stop() override { co_return; }             // never marks anything stopped
    QCoro::Task<> setSystemProxy() override { co_return; }
    QCoro::Task<> clearSystemProxy() override { co_return; }
    QCoro::Task<bool> selectOutbound(QString, QString) override { co_return true; }
};

QStringList toasts() { return Overlay::instance()->toasts(); }

class ConnectionBtnTest : public ::testing::Test {
protected:
    void SetUp() override {
        user = signInToBackend(backend);
        ASSERT_TRUE(user->isLogin());
        global = ServiceRegistry::put(new GlobalService(qApp));
        btn = std::make_unique<ConnectionBtn>();
        btn->setCoreService(&core);
    }

    // Runs one activation to its end and returns the statuses it went through.
    QStringList activate() {
        QStringList seen;
        auto c = QObject::connect(global, &GlobalService::connectionStatusChanged, [&] { seen << global->connectionStatus(); });
        await(btn->handlerConnect());
        QObject::disconnect(c);
        return seen;
    }

    TestSupport::DevBackend backend;
    UserController* user = nullptr;
    GlobalService* global = nullptr;
    ScriptedCore core;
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
    EXPECT_EQ(Navigator::instance()->pages(), QStringList{"LoginPageNew"});
    EXPECT_EQ(btn.status(), "Stopped");
    EXPECT_EQ(core.starts, 0);
}

TEST_F(ConnectionBtnTest, StartThatFailsEndsStoppedWithOneToastAndNoOverlay) {
    core.start_ = ScriptedCore::Start::False;
    const int profileFetches = backend.count("/api/v1/auth/user");
    EXPECT_EQ(activate(), (QStringList{"Starting", "Stopped"}));
    EXPECT_EQ(toasts(), QStringList{"连接失败，请重试"});
    EXPECT_FALSE(Overlay::instance()->loading());
    EXPECT_EQ(backend.count("/api/v1/auth/user"), profileFetches + 1) << "the press refreshes the profile from the backend";
}

TEST_F(ConnectionBtnTest, LaunchedButNeverStartedIsATimeOut) {
    core.start_ = ScriptedCore::Start::TrueWithoutStarted;
    EXPECT_EQ(activate(), (QStringList{"Starting", "Stopped"}));
    EXPECT_EQ(toasts(), QStringList{"连接超时，请重试"});
    EXPECT_FALSE(Overlay::instance()->loading());
}

TEST_F(ConnectionBtnTest, StartOverTwentySecondsIsReportedButNotCancelled) {
    core.start_ = ScriptedCore::Start::Never;
    EXPECT_EQ(activate(), (QStringList{"Starting", "Stopped"}));
    EXPECT_EQ(toasts(), QStringList{"连接超时，请检查网络后重试"});
    EXPECT_FALSE(Overlay::instance()->loading());
    EXPECT_FALSE(btn->busy());
}

TEST_F(ConnectionBtnTest, RaisedFailuresAreClassified) {
    core.start_ = ScriptedCore::Start::Raise;
    core.raiseText = QStringLiteral("写入配置失败: permission denied");
    activate();
    EXPECT_EQ(toasts().last(), "请在系统设置中允许VPN权限");
    core.raiseText = QStringLiteral("config.json: no space left");
    activate();
    EXPECT_EQ(toasts().last(), "VPN配置错误，请重新设置");
    EXPECT_EQ(btn->status(), "Stopped");
    EXPECT_EQ(toasts().size(), 2);
}

TEST_F(ConnectionBtnTest, SecondPressDuringTheProfileRefreshStartsNothing) {
    core.start_ = ScriptedCore::Start::False;
    backend.fault({{"path", "/api/v1/auth/user"}, {"delay_ms", 300}});
    btn->press();
    EXPECT_TRUE(btn->busy());
    EXPECT_EQ(btn->status(), "Stopped") << "the status moves only after the refresh";
    btn->press();
    EXPECT_EQ(toasts(), QStringList{"正在连接中，请稍候..."});
    ASSERT_TRUE(TestSupport::waitUntil([this] { return !btn->busy(); }, 10'000));
    EXPECT_EQ(core.starts, 1);
}

TEST_F(ConnectionBtnTest, PressWhileMovingOnlyShowsTheMatchingToast) {
    global->setConnectionStatus(ConnectionStatus::Starting);
    await(btn->handlerConnect());
    global->setConnectionStatus(ConnectionStatus::Stopping);
    await(btn->handlerConnect());
    global->setConnectionStatus(QStringLiteral("Paused"));
    await(btn->handlerConnect());
    EXPECT_EQ(toasts(), (QStringList{"正在连接中，请稍候...", "正在断开连接，请稍候..."}));
    EXPECT_EQ(core.starts, 0);
    EXPECT_EQ(global->connectionStatus(), "Paused");
}

TEST_F(ConnectionBtnTest, StopWhoseStatusNeverArrivesIsForcedStoppedSilently) {
    global->setConnectionStatus(ConnectionStatus::Started);
    EXPECT_EQ(activate(), (QStringList{"Stopping", "Stopped"}));
    EXPECT_TRUE(toasts().isEmpty());
    EXPECT_FALSE(Overlay::instance()->loading());
}

TEST_F(ConnectionBtnTest, MissingSupervisorIsAnOrdinaryFailure) {
    btn->setCoreService(nullptr);
    activate();
    EXPECT_EQ(toasts(), QStringList{"启动失败"});
    global->setConnectionStatus(ConnectionStatus::Started);
    activate();
    EXPECT_EQ(toasts().last(), "断开连接失败");
    EXPECT_EQ(global->connectionStatus(), "Stopped");
}

// The idle shimmer plays only while disconnected, one sweep at a time.
TEST_F(ConnectionBtnTest, ShimmerPlaysOnlyWhileStopped) {
    EXPECT_TRUE(TestSupport::waitUntil([this] { return btn->shimmerPlaying(); }, 2000));
    EXPECT_TRUE(btn->showLabel());
    EXPECT_TRUE(TestSupport::waitUntil([this] { return btn->shimmerSweep() > -2.0; }, 2000)) << "the band moves";
    global->setConnectionStatus(ConnectionStatus::Started);
    EXPECT_FALSE(btn->shimmerPlaying());
    EXPECT_EQ(btn->shimmerSweep(), -2.0) << "and is put back off the face";
    EXPECT_FALSE(btn->showLabel());
    EXPECT_TRUE(btn->showRipple());
    QSignalSpy plays(btn.get(), &ConnectionBtn::shimmerPlayingChanged);
    TestSupport::spin(3 * Timing::scaled(ConnectionBtn::kShimmerEvery));
    EXPECT_EQ(plays.count(), 0);
}
