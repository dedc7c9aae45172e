#pragma once

#include <QList>
#include <QObject>

// Tells which kinds of connection the machine has. A report comes only when the list changed.
class NetworkMonitor : public QObject {
    Q_OBJECT
public:
    enum class Kind { None, WiFi, Ethernet, Mobile, Vpn, Bluetooth, Other };
    Q_ENUM(Kind)

    using QObject::QObject;
    // Follows the platform's network information; without a backend nothing is reported.
    void startPlatformWatch();
    // Records a new list and reports it when it differs from the last one.
    void report(const QList<Kind>& kinds);

Q_SIGNALS:
    void kindsChanged(const QList<NetworkMonitor::Kind>& kinds);

private:
    QList<Kind> m_last;
    bool m_hasLast = false;
};
