#include "NetworkMonitor.h"

#include "Logger.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

// NetworkManager itself rather than Qt's network information: on Linux Qt only ever uses its
// NetworkManager backend, but loads every backend installed to pick it, and the GLib one brings
// GIO, GObject, libmount, libblkid and libselinux into memory (about 1 MB) for nothing.
namespace {
const QString kService = QStringLiteral("org.freedesktop.NetworkManager");
const QString kPath = QStringLiteral("/org/freedesktop/NetworkManager");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kState = QStringLiteral("State");
const QString kPrimaryType = QStringLiteral("PrimaryConnectionType");
constexpr uint kAsleep = 10, kDisconnected = 20; // NMState
} // namespace

void NetworkMonitor::startPlatformWatch(const QDBusConnection& bus) {
    if (!bus.isConnected()) {
        Log::warning(QStringLiteral("network watch: no system bus, changes are not followed"));
        return;
    }
    // Subscribed by service name, so only NetworkManager's own connection is heard.
    auto watch = bus;
    watch.connect(kService, kPath, kProperties, QStringLiteral("PropertiesChanged"), this,
                  SLOT(onPropertiesChanged(QString, QVariantMap, QStringList)));
    auto call = QDBusMessage::createMethodCall(kService, kPath, kProperties, QStringLiteral("GetAll"));
    call << kService;
    auto* pending = new QDBusPendingCallWatcher(watch.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        const QDBusPendingReply<QVariantMap> reply = *done;
        if (reply.isError()) {
            // Still subscribed: a NetworkManager started later is followed, its first announcement
            // being the starting point.
            Log::warning(QStringLiteral("network watch: NetworkManager not reachable (%1)").arg(reply.error().name()));
            return;
        }
        take(reply.value());
    });
}

void NetworkMonitor::onPropertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList&) {
    if (interface == kService) take(changed);
}

void NetworkMonitor::take(const QVariantMap& properties) {
    if (!properties.contains(kState) && !properties.contains(kPrimaryType)) return;
    if (properties.contains(kState)) m_state = properties.value(kState).toUInt();
    if (properties.contains(kPrimaryType)) m_primaryType = properties.value(kPrimaryType).toString();
    const QList<Kind> kinds = kindsOf(m_state, m_primaryType);
    if (m_hasLast) {
        report(kinds);
    } else {
        m_last = kinds;
        m_hasLast = true;
    }
}

QList<NetworkMonitor::Kind> NetworkMonitor::kindsOf(uint state, const QString& primaryType) {
    if (state == kAsleep || state == kDisconnected) return {Kind::None};
    static const QHash<QString, Kind> kinds{
        {QStringLiteral("802-11-wireless"), Kind::WiFi}, {QStringLiteral("802-3-ethernet"), Kind::Ethernet},
        {QStringLiteral("gsm"), Kind::Mobile},           {QStringLiteral("cdma"), Kind::Mobile},
        {QStringLiteral("vpn"), Kind::Vpn},              {QStringLiteral("wireguard"), Kind::Vpn},
        {QStringLiteral("bluetooth"), Kind::Bluetooth},
    };
    return {kinds.value(primaryType, Kind::Other)};
}

void NetworkMonitor::report(const QList<Kind>& kinds) {
    if (m_hasLast && kinds == m_last) return;
    m_last = kinds;
    m_hasLast = true;
    Q_EMIT kindsChanged(kinds);
}
