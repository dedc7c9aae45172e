#include "NetworkMonitor.h"

#include "Logger.h"

#include <QNetworkInformation>

void NetworkMonitor::startPlatformWatch() {
    if (!QNetworkInformation::loadDefaultBackend() || !QNetworkInformation::instance()) {
        Log::warning(QStringLiteral("network watch: no platform backend, changes are not followed"));
        return;
    }
    auto* info = QNetworkInformation::instance();
    auto current = [info] {
        if (info->reachability() == QNetworkInformation::Reachability::Disconnected) return QList<Kind>{Kind::None};
        switch (info->transportMedium()) {
        case QNetworkInformation::TransportMedium::WiFi: return QList<Kind>{Kind::WiFi};
        case QNetworkInformation::TransportMedium::Ethernet: return QList<Kind>{Kind::Ethernet};
        case QNetworkInformation::TransportMedium::Cellular: return QList<Kind>{Kind::Mobile};
        case QNetworkInformation::TransportMedium::Bluetooth: return QList<Kind>{Kind::Bluetooth};
        default: return QList<Kind>{Kind::Other};
        }
    };
    m_last = current();
    m_hasLast = true;
    connect(info, &QNetworkInformation::reachabilityChanged, this, [this, current] { report(current()); });
    connect(info, &QNetworkInformation::transportMediumChanged, this, [this, current] { report(current()); });
}

void NetworkMonitor::report(const QList<Kind>& kinds) {
    if (m_hasLast && kinds == m_last) return;
    m_last = kinds;
    m_hasLast = true;
    Q_EMIT kindsChanged(kinds);
}
