#include "ConnectionBtn.h"

#include "AppVisibility.h"
#include "Async.h"
#include "CacheUtils.h"
#include "ClashApiService.h"
#include "CoreService.h"
#include "GlobalService.h"
#include "Logger.h"
#include "LoginPage.h"
#include "Navigator.h"
#include "Overlay.h"
#include "ServiceRegistry.h"
#include "StartupGate.h"
#include "StorageError.h"
#include "Timing.h"
#include "UserController.h"

#include <algorithm>
#include <cmath>
#include <utility>

ConnectionBtn::ConnectionBtn(QObject* parent) : QObject(parent) {
    if (ServiceRegistry::has<GlobalService>()) {
        m_global = ServiceRegistry::find<GlobalService>();
        m_core = m_global->coreService();
        connect(m_global, &GlobalService::connectionStatusChanged, this, [this] {
            if (status() != ConnectionStatus::Stopped) endShimmer();
            Q_EMIT statusChanged();
        });
    } else {
        Log::error(QStringLiteral("connect button: no GlobalService registered"));
    }
    if (ServiceRegistry::has<UserController>()) m_user = ServiceRegistry::find<UserController>();

    m_shimmerTick.setInterval(Timing::scaled(kShimmerEvery));
    connect(&m_shimmerTick, &QTimer::timeout, this, &ConnectionBtn::playShimmer);
    m_shimmerSweep.setSingleShot(true);
    m_shimmerSweep.setInterval(Timing::scaled(kShimmerSweep));
    connect(&m_shimmerSweep, &QTimer::timeout, this, &ConnectionBtn::endShimmer);
    connect(ServiceRegistry::find<AppVisibility>(), &AppVisibility::homeSeenChanged, this, &ConnectionBtn::onVisibilityChanged);
    _startShimmerAnimation();
}

void ConnectionBtn::setCoreService(CoreService* core) { m_core = core; }

QString ConnectionBtn::status() const { return m_global ? m_global->connectionStatus() : ConnectionStatus::Stopped; }

bool ConnectionBtn::isOperationInProgress() const {
    const QString s = status();
    return s == ConnectionStatus::Starting || s == ConnectionStatus::Stopping;
}

ConnectionBtn::IconKind ConnectionBtn::iconKind() const {
    const QString s = status();
    if (s == ConnectionStatus::Starting) return StartingSpinner;
    if (s == ConnectionStatus::Stopping) return StoppingSpinner;
    if (s == ConnectionStatus::Started) return ConnectedIcon;
    return IdleIcon;
}

bool ConnectionBtn::showRipple() const { return status() == ConnectionStatus::Started; }
bool ConnectionBtn::showShimmer() const { return status() == ConnectionStatus::Stopped; }
double ConnectionBtn::shimmerSweep() const {
    if (!m_shimmerPlaying) return -2.0;
    const double elapsed = ServiceRegistry::find<AppVisibility>()->pictureClock() - m_sweepStart;
    const double t = std::clamp(elapsed / m_shimmerSweep.interval(), 0.0, 1.0);
    const double eased = t < 0.5 ? 4 * t * t * t : 1 - std::pow(2 - 2 * t, 3) / 2; // in-out cubic
    return -2.0 + 4.0 * eased;
}

void ConnectionBtn::setStatus(const QString& status) {
    if (m_global) m_global->setConnectionStatus(status);
}

void ConnectionBtn::setBusy(Sequence sequence) {
    const bool wasBusy = m_sequence != Sequence::None;
    m_sequence = sequence;
    if (wasBusy != (sequence != Sequence::None)) Q_EMIT busyChanged();
}

QString ConnectionBtn::failureToast(bool isTimeout, const QString& text) {
    if (isTimeout) return QStringLiteral("连接超时，请检查网络后重试");
    if (text.contains(QStringLiteral("权限")) || text.contains(QLatin1String("permission")))
        return QStringLiteral("请在系统设置中允许VPN权限");
    if (text.contains(QStringLiteral("配置")) || text.contains(QLatin1String("config")))
        return QStringLiteral("VPN配置错误，请重新设置");
    return QStringLiteral("启动失败");
}

QString ConnectionBtn::selectorTag(const QString& storedChoice) {
    return QString(storedChoice).remove(QStringLiteral("ALL-"));
}

void ConnectionBtn::press() {
    // A press while start-up still signs in waits for it under the busy indicator; further
    // presses meanwhile add nothing.
    auto* gate = ServiceRegistry::find<StartupGate>();
    if (gate->isOpen()) {
        handlerConnect();
        return;
    }
    if (std::exchange(m_pressWaits, true)) return;
    ServiceRegistry::find<Overlay>()->showLoading();
    gate->whenOpen(this, [this] {
        m_pressWaits = false;
        ServiceRegistry::find<Overlay>()->dismissLoading();
        handlerConnect();
    });
}

QCoro::Task<> ConnectionBtn::handlerConnect() {
    if (!m_user || !m_user->isLogin()) {
        showToast(QStringLiteral("请先登录"));
        ServiceRegistry::find<Navigator>()->push(LoginPage::kPageName);
        co_return;
    }
    const QString s = status();
    // A sequence counts as under way from its first step: while the profile refresh runs the
    // status still reads "Stopped", and a second press must not start a second connect. Nor
    // may a press start the core while the supervisor is still starting or stopping it for
    // someone else: a start that outlived its time-out, or a switch of the node page.
    const CoreService::Operation coreBusyWith = m_core ? m_core->operation() : CoreService::Operation::None;
    if (isOperationInProgress() || busy() || coreBusyWith != CoreService::Operation::None) {
        const bool disconnecting =
            s == ConnectionStatus::Stopping ||
            (s != ConnectionStatus::Starting &&
             (m_sequence == Sequence::Disconnecting || (m_sequence == Sequence::None && coreBusyWith == CoreService::Operation::Stop)));
        showToast(disconnecting ? QStringLiteral("正在断开连接，请稍候...") : QStringLiteral("正在连接中，请稍候..."));
        co_return;
    }
    Log::debug(QStringLiteral("当前连接状态: ") + s);
    if (s == ConnectionStatus::Stopped)
        co_await startVpn();
    else if (s == ConnectionStatus::Started)
        co_await stopVpn();
    else
        Log::warning(QStringLiteral("未知连接状态: ") + s);
}

QCoro::Task<> ConnectionBtn::startVpn() {
    // One way in and one way out: every outcome falls through to the end, where the overlay is
    // dismissed.
    QPointer self(this);
    setBusy(Sequence::Connecting);
    ServiceRegistry::find<Overlay>()->showLoading();
    GlobalService* global = m_global; // a long-lived service; a plain pointer keeps the lambda trivial

    bool alive = true;
    bool connected = false;
    bool timedOut = false;
    QString toast;
    QString failure;
    try {
        if (!m_user) throw std::runtime_error("no session controller");
        co_await m_user->getUserInfo(true);
        alive = !self.isNull();
        if (alive) {
            setStatus(ConnectionStatus::Starting);
            if (!m_core) throw std::runtime_error("no core supervisor");
            // The time-out gives up waiting, not the start: a start that finishes later stands.
            const auto stopWaiting = [global] {
                if (global) global->setConnectionStatus(ConnectionStatus::Stopped);
            };
            const bool launched = co_await Async::withTimeout(m_core->start(), Timing::kCoreStartTimeout, CoreService::kStartTimeout, stopWaiting);
            alive = !self.isNull();
            if (alive && !launched) {
                // The supervisor's own reason (a port held by another program) says what to do.
                const QString refusal = m_core->startRefusal();
                toast = refusal.isEmpty() ? QStringLiteral("连接失败，请重试") : refusal;
            }
            // The status is read at most kStartPolls + 1 times, with a pause between reads.
            for (int poll = 1; alive && launched && status() != ConnectionStatus::Started && poll <= Timing::kStartPolls; ++poll) {
                co_await Async::sleep(Timing::kStatusPoll);
                alive = !self.isNull();
            }
            if (alive && launched) {
                connected = status() == ConnectionStatus::Started;
                if (!connected) toast = QStringLiteral("连接超时，请重试");
            }
        }
    } catch (const Async::TimeoutError& e) {
        timedOut = true;
        failure = Log::describe(e);
        toast = failureToast(true, failure);
    } catch (const StorageError& e) {
        failure = Log::describe(e); // names the path
        toast = QStringLiteral("无法写入数据目录，请检查磁盘空间和权限");
    } catch (const std::exception& e) {
        failure = Log::describe(e);
        toast = failureToast(false, failure);
    } catch (...) {
        toast = failureToast(false, QString());
    }
    alive = alive && !self.isNull();
    if (alive && !toast.isEmpty()) {
        if (!failure.isEmpty()) Log::warning(QStringLiteral("连接失败: ") + failure);
        setStatus(ConnectionStatus::Stopped);
        showToast(toast);
    }

    // Connected. Selecting the stored choice is best effort: the connection stays up either way.
    if (alive && connected) {
        try {
            QCoro::Task<bool> select = m_core->selectOutbound(CoreService::kSelectorGroup, selectorTag(CacheUtils::getCurrentProxyNodeName()));
            const bool selected = co_await std::move(select);
            if (selected) ClashApiService::urlTest();
        } catch (const std::exception& e) {
            Log::warning(QStringLiteral("select after connect failed: ") + Log::describe(e));
        }
    }
    ServiceRegistry::find<Overlay>()->dismissLoading();
    if (self) setBusy(Sequence::None);
}

QCoro::Task<> ConnectionBtn::stopVpn() {
    QPointer self(this);
    setBusy(Sequence::Disconnecting);
    ServiceRegistry::find<Overlay>()->showLoading();

    bool failed = false;
    QString failure;
    try {
        setStatus(ConnectionStatus::Stopping);
        if (!m_core) throw std::runtime_error("no core supervisor");
        co_await m_core->stop();
        if (self) {
            co_await m_core->clearSystemProxy();
        }
        for (int poll = 1; self && status() != ConnectionStatus::Stopped && poll <= Timing::kStopPolls; ++poll) {
            co_await Async::sleep(Timing::kStatusPoll);
        }
        if (self && status() != ConnectionStatus::Stopped) setStatus(ConnectionStatus::Stopped);
    } catch (const std::exception& e) {
        failed = true;
        failure = Log::describe(e);
    } catch (...) {
        failed = true;
    }
    if (failed && self) {
        Log::error(QStringLiteral("停止VPN失败: ") + failure);
        setStatus(ConnectionStatus::Stopped);
        showToast(QStringLiteral("断开连接失败"));
    }
    ServiceRegistry::find<Overlay>()->dismissLoading();
    if (self) setBusy(Sequence::None);
}

// Idle shimmer: a first sweep shortly after the button appears, then one every few seconds,
// only while disconnected and only while the home page can be seen.
void ConnectionBtn::_startShimmerAnimation() {
    QTimer::singleShot(Timing::scaled(kShimmerFirst), this, [this] {
        m_shimmerFirstDone = true;
        playShimmer();
        if (ServiceRegistry::find<AppVisibility>()->homeSeen()) m_shimmerTick.start();
    });
}

void ConnectionBtn::playShimmer() {
    if (m_shimmerPlaying) return; // a sweep under way runs to its end
    if (!ServiceRegistry::find<AppVisibility>()->homeSeen() || status() != ConnectionStatus::Stopped) return;
    m_shimmerPlaying = true;
    m_shimmerSweep.start();
    // The band moves on the picture clock, so it stands still with the rest of the picture.
    AppVisibility* picture = ServiceRegistry::find<AppVisibility>();
    m_sweepStart = picture->pictureClock();
    m_sweepFollow = connect(picture, &AppVisibility::pictureClockChanged, this, &ConnectionBtn::shimmerSweepChanged);
    Q_EMIT shimmerPlayingChanged();
    Q_EMIT shimmerSweepChanged();
}

void ConnectionBtn::endShimmer() {
    m_shimmerSweep.stop();
    if (!m_shimmerPlaying) return;
    m_shimmerPlaying = false;
    disconnect(m_sweepFollow);
    Q_EMIT shimmerPlayingChanged();
    Q_EMIT shimmerSweepChanged();
}

void ConnectionBtn::onVisibilityChanged() {
    if (ServiceRegistry::find<AppVisibility>()->homeSeen()) {
        // Only once the first sweep has had its turn does the periodic timer run.
        if (m_shimmerFirstDone) m_shimmerTick.start();
    } else {
        m_shimmerTick.stop();
        endShimmer();
    }
}
