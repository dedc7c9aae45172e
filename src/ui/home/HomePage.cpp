/*
 * Runs the home screen's behaviour once StartupGate opens: componentComplete registers the wait,
 * then initState launches the background work, connects the notification watchers and starts the
 * traffic statistics. Optional services come from ServiceRegistry and are held in guarded
 * pointers, so a missing one costs its own feature while the rest carries on. Closing is a
 * separate path through closeApp: hide the window, stop the core within a time limit, then exit.
 */
#include "HomePage.h"

#include "AppNotificationController.h"
#include "AppStatsController.h"
#include "Async.h"
#include "ChangeProxyPage.h"
#include "ClashApiService.h"
#include "CoreService.h"
#include "GlobalService.h"
#include "Logger.h"
#include "MineModalDialog.h"
#include "Navigator.h"
#include "NotificationDialogs.h"
#include "ReviewService.h"
#include "ServerConfig.h"
#include "ServiceRegistry.h"
#include "SpUtil.h"
#include "StartupGate.h"
#include "Timing.h"
#include "UserController.h"
#include "WindowControl.h"

#include <QCoreApplication>

namespace {
// How long closing waits for the core to be ended before the program goes regardless.
constexpr int kCloseStopAllowance = 3'000;
} // namespace

HomePage::HomePage(QObject* parent) : QObject(parent) {
    // Stays null when the service is not registered; initState then skips the statistics and
    // closeApp has no core to stop.
    if (ServiceRegistry::has<GlobalService>()) m_global = ServiceRegistry::find<GlobalService>();
    // Only configured here; initDaemon starts the timer, so no delay test runs before the gate
    // opens.
    m_delayRefresh.setInterval(Timing::scaled(kDelayRefresh));
    // Runs whether connected or not; the delay test itself does nothing while the proxy is off.
    connect(&m_delayRefresh, &QTimer::timeout, this, [] { ClashApiService::urlTest(); });
}

// Looks the controller up on the first call and caches it. The signals are connected only when the
// cache is filled, so repeated calls do not double the speedChanged notifications.
AppStatsController* HomePage::_stats() {
    if (!m_stats && ServiceRegistry::has<AppStatsController>()) {
        m_stats = ServiceRegistry::find<AppStatsController>();
        connect(m_stats, &AppStatsController::upSpeedChanged, this, &HomePage::speedChanged);
        connect(m_stats, &AppStatsController::downSpeedChanged, this, &HomePage::speedChanged);
    }
    return m_stats;
}

AppNotificationController* HomePage::_notif() {
    // The registry builds the controller on this first lookup.
    if (!m_notif && ServiceRegistry::has<AppNotificationController>())
        m_notif = ServiceRegistry::find<AppNotificationController>();
    return m_notif;
}

// Reads the cached pointer without a lookup, so the resting text shows until initState has called
// _stats().
QString HomePage::upSpeed() const {
    return m_stats ? m_stats->upSpeed() : AppStatsController::kRestingText;
}

QString HomePage::downSpeed() const {
    return m_stats ? m_stats->downSpeed() : AppStatsController::kRestingText;
}

void HomePage::componentComplete() {
    ServiceRegistry::find<StartupGate>()->whenOpen(this, [this] { initState(); });
}

void HomePage::initState() {
    // The returned task is not awaited: it runs to its first suspension and control comes back
    // here, so the watchers are connected without waiting for the profile.
    initDaemon();
    initListener();
    if (auto* stats = _stats(); stats && m_global)
        stats->start(m_global);
    else
        Log::warning(QStringLiteral("home: traffic statistics not available"));
    // The getters switch from the resting text to the controller once it is cached, so bindings
    // must read again even if no speed has changed yet.
    Q_EMIT speedChanged();
}

QCoro::Task<> HomePage::initDaemon() {
    QPointer self(this);
    _refreshServerFlags(self);
    // Started before the session check and the profile request, so the periodic delay test runs
    // even when either of them ends this coroutine early.
    m_delayRefresh.start();

    if (!ServiceRegistry::has<UserController>()) co_return;
    try {
        QCoro::Task<UserInfo> profile = ServiceRegistry::find<UserController>()->getUserInfo();
        const UserInfo info = co_await std::move(profile);
        // The page may have been destroyed during the await; nothing of this object may be touched
        // before this check.
        if (!self) co_return;
        if (info.id && !info.id->isEmpty())
            QTimer::singleShot(Timing::scaled(kReviewCheck), this, &HomePage::_startReviewPolicy);
    } catch (const std::exception& e) {
        Log::warning(QStringLiteral("home: profile for the review policy failed: ") + Log::describe(e));
    }
}

// Static, with the guarded pointer taken by value: the coroutine keeps its own copy and can tell
// after the await whether the page still exists. An exception skips the node reload.
QCoro::Task<> HomePage::_refreshServerFlags(QPointer<HomePage> self) {
    try {
        co_await ServerConfig::hideDownloadSections();
        if (self) self->m_node.reload();
    } catch (const std::exception& e) {
        Log::warning(QStringLiteral("home: server flag check failed: ") + Log::describe(e));
    }
}

void HomePage::_startReviewPolicy() { ReviewService::checkAndRequestReview(); }

// Each call adds a new set of connections, so a second call would open every dialog twice. The
// lambdas may hold the plain notif pointer because notif is also the sender, and its connections
// end with it.
void HomePage::initListener() {
    AppNotificationController* notif = _notif();
    if (!notif) {
        Log::error(QStringLiteral("home: no notification controller registered"));
        return;
    }
    // Each watcher clears its request right after opening the dialog; that change comes back
    // through the same watcher as false or empty and does nothing.
    connect(notif, &AppNotificationController::showNewVersionChanged, this, [notif] {
        if (!notif->showNewVersion()) return;
        showHasNewVersion();
        notif->setShowNewVersion(false);
    });
    connect(notif, &AppNotificationController::forceOfflineMessageChanged, this, [this, notif] {
        const QString message = notif->forceOfflineMessage();
        // A message of blanks alone counts as no request.
        if (message.trimmed().isEmpty()) return;
        showForceOfflineDialog(message);
        notif->setForceOfflineMessage(QString());
    });
    connect(notif, &AppNotificationController::showWelcomeChanged, this, [this, notif] {
        if (!notif->showWelcome()) return;
        checkAndShowWelcomeDialog();
        // The request is cleared even when the stored flag kept the dialog from opening, so a
        // later request registers as a change again.
        notif->setShowWelcome(false);
    });
    connect(notif, &AppNotificationController::maintenanceMessageChanged, this, [notif] {
        const QString message = notif->maintenanceMessage();
        if (message.trimmed().isEmpty()) return;
        showMaintenanceDialog(message);
        notif->setMaintenanceMessage(QString());
    });
}

void HomePage::checkAndShowWelcomeDialog() {
    if (SpUtil::getData<bool>(QStringLiteral("welcome_dialog_shown"), false)) return;
    WelcomeNotificationDialog::show();
}

void HomePage::showForceOfflineDialog(const QString& message) { ForceOfflineNotificationDialog::show(message); }

void HomePage::buildMineWidget() { MineModalDialog::show(); }

void HomePage::openChangeProxy() { ServiceRegistry::find<Navigator>()->push(ChangeProxyPage::kPageName); }

void HomePage::handlerClose() { closeApp(); }

QCoro::Task<> HomePage::closeApp() {
    WindowControl* window = ServiceRegistry::has<WindowControl>() ? ServiceRegistry::find<WindowControl>() : nullptr;
    if (window) window->hideApp();
    // The window goes at once; the program itself waits (briefly) until the core has been told
    // to end, so closing never leaves the proxy core running behind an exited client.
    CoreService* core = m_global ? m_global->coreService() : nullptr;
    if (core) {
        try {
            // A time-out or a failed stop lands in the catch below and is only logged, so the exit
            // is reached either way, after about three seconds at worst.
            co_await Async::withTimeout(core->stop(), kCloseStopAllowance, QStringLiteral("core stop at close"));
        } catch (const std::exception& e) {
            Log::warning(QStringLiteral("close: ") + Log::describe(e));
        }
    }
    if (window)
        window->exitApp();
    else
        QCoreApplication::quit();
}
