/*
 * Holds the connection status and the proxy switch for the interface, creates the core service,
 * turns network changes into login events and decides whether the user counts as being in CN.
 * Initialisation runs in a fixed order: the overlay, the core service, a pause, then a timer that
 * starts the network watch.
 */
#include "GlobalService.h"

#include "Async.h"
#include "CacheUtils.h"
#include "CoreService.h"
#include "Events.h"
#include "GeoDetector.h"
#include "Logger.h"
#include "Overlay.h"
#include "ServiceRegistry.h"
#include "Timing.h"
#include "UserController.h"

#include <QJSEngine>
#include <QMetaEnum>
#include <QTimer>

GlobalService::GlobalService(QObject* parent) : QObject(parent) {}

GlobalService* GlobalService::create(QQmlEngine*, QJSEngine*) {
    auto* service = ServiceRegistry::find<GlobalService>();
    // The registry hands out this same object to C++ code, so the QML engine must not delete it
    // when it is torn down.
    QJSEngine::setObjectOwnership(service, QJSEngine::CppOwnership);
    return service;
}

// The coroutine runs at once up to its first suspension, so the core service is already set when
// the caller receives the task. The task ends without waiting for the network watch.
QCoro::Task<GlobalService*> GlobalService::init() {
    initLoading();
    co_await listenCoreConnection();
    QTimer::singleShot(Timing::scaled(Timing::kNetWatchStart), this, &GlobalService::listenNet);
    co_return this;
}

void GlobalService::initLoading() {
    // The overlay's look (2 s toasts, busy indicator that leaves the window usable and is not
    // dismissed by a tap) is fixed in the QML root; here it only has to exist before any use.
    Overlay::instance();
}

QCoro::Task<> GlobalService::listenCoreConnection() {
    m_coreService = CoreService::create(this);
    co_await Async::sleep(Timing::kListenCoreConnectionPause);
}

void GlobalService::listenNet() {
    // Connected before the watch starts, so a change reported during its start is not lost.
    connect(&m_network, &NetworkMonitor::kindsChanged, this, &GlobalService::onNetworkChanged);
    m_network.startPlatformWatch();
}

void GlobalService::onNetworkChanged(const QList<NetworkMonitor::Kind>& kinds) {
    QStringList names;
    for (auto kind : kinds) names << QString::fromLatin1(QMetaEnum::fromType<NetworkMonitor::Kind>().valueToKey(int(kind)));
    Log::info(QStringLiteral("network changed: ") + names.join(QLatin1Char(',')));
    GeoDetector::detect(); // not awaited: it caches its answer for the region decision
    // Each kind other than None schedules its own event: two such kinds give two events, a list
    // with only None gives none. The timers are dropped if the service is destroyed first.
    for (auto kind : kinds) {
        if (kind == NetworkMonitor::Kind::None) continue;
        QTimer::singleShot(Timing::scaled(Timing::kLoginEventAfterNetwork), this,
                           [this] { m_eventBus.fire<LoginEvent>(); });
    }
}

// With notifyAlways the signal is emitted even for an unchanged value, so listeners run again.
void GlobalService::setConnectionStatus(const QString& status, bool notifyAlways) {
    if (status == m_connectionStatus && !notifyAlways) return;
    m_connectionStatus = status;
    Log::debug(QStringLiteral("connection status: ") + status);
    Q_EMIT connectionStatusChanged();
}

void GlobalService::setProxyEnabled(bool enabled, bool notifyAlways) {
    if (enabled == m_proxyEnabled && !notifyAlways) return;
    m_proxyEnabled = enabled;
    Q_EMIT proxyEnabledChanged();
}

// A stored region decides alone unless the first-selection flag is still set. Otherwise the
// looked-up country or the account's source is enough: country "US" with source "cn" gives true.
QCoro::Task<bool> GlobalService::isFromCN() {
    if (!CacheUtils::loadIsFirstSelectedRegion())
        co_return CacheUtils::loadSelectedRegion().toLower() == QLatin1String("cn");
    bool fromCN = false;
    try {
        const GeoInfo geo = co_await GeoDetector::detect();
        QString source;
        // Without a registered controller the source stays empty and the country alone decides.
        if (ServiceRegistry::has<UserController>()) source = ServiceRegistry::find<UserController>()->userInfo().source;
        fromCN = geo.countryCode.toUpper() == QLatin1String("CN") || source.toUpper() == QLatin1String("CN");
    } catch (const std::exception& e) {
        Log::warning(QStringLiteral("region decision failed: ") + QString::fromUtf8(e.what()));
        // A failed lookup counts as outside CN, and that result is saved below like any other.
        fromCN = false;
    }
    Log::info(QStringLiteral("region class decided: ") + (fromCN ? QStringLiteral("CN") : QStringLiteral("OTHER")));
    CacheUtils::saveSelectedRegion(fromCN ? QStringLiteral("CN") : QStringLiteral("OTHER")); // not awaited
    co_return fromCN;
}
