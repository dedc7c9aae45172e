/*
 * Holds the shared connection status and proxy flag, and turns network changes into login events.
 * init() looks up the overlay, creates the core supervisor, pauses, then schedules the network
 * watch and finishes without waiting for it. After that, reported changes pass through
 * onNetworkChanged, which emits networkChanged and schedules LoginEvent on the event bus.
 */
#include "GlobalService.h"

#include "Async.h"
#include "CoreService.h"
#include "Events.h"
#include "Logger.h"
#include "Overlay.h"
#include "Timing.h"

#include <QDBusConnection>
#include <QMetaEnum>
#include <QTimer>

GlobalService::GlobalService(QObject* parent) : QObject(parent) {}

QCoro::Task<GlobalService*> GlobalService::init() {
    initLoading();
    co_await listenCoreConnection();
    QTimer::singleShot(Timing::scaled(Timing::kNetWatchStart), this, &GlobalService::listenNet);
    co_return this;
}

void GlobalService::initLoading() {
    // The overlay's look (2 s toasts, busy indicator that leaves the window usable and is not
    // dismissed by a tap) is fixed in the QML root; here it only has to exist before any use.
    ServiceRegistry::find<Overlay>();
}

QCoro::Task<> GlobalService::listenCoreConnection() {
    // Null when no factory was set before init().
    m_coreService = CoreService::create(this);
    co_await Async::sleep(Timing::kListenCoreConnectionPause);
}

void GlobalService::listenNet() {
    // Connected before the watch starts, so a report made while it starts is not missed.
    connect(&m_network, &NetworkMonitor::kindsChanged, this, &GlobalService::onNetworkChanged);
    m_network.startPlatformWatch(QDBusConnection::systemBus());
}

void GlobalService::onNetworkChanged(const QList<NetworkMonitor::Kind>& kinds) {
    QStringList names;
    for (auto kind : kinds) names << QString::fromLatin1(QMetaEnum::fromType<NetworkMonitor::Kind>().valueToKey(int(kind)));
    Log::info(QStringLiteral("network changed: ") + names.join(QLatin1Char(',')));
    Q_EMIT networkChanged();
    // One event per kind other than None: a report of two such kinds fires LoginEvent twice. The
    // timer is bound to this object and lapses if the service is destroyed first.
    for (auto kind : kinds) {
        if (kind == NetworkMonitor::Kind::None) continue;
        QTimer::singleShot(Timing::scaled(Timing::kLoginEventAfterNetwork), this,
                           [this] { m_eventBus.fire<LoginEvent>(); });
    }
}

void GlobalService::setConnectionStatus(const QString& status, bool notifyAlways) {
    // notifyAlways repeats the signal for an unchanged status. The field is set before the signal,
    // so slots read the new value.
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
