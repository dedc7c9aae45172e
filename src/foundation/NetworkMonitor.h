#pragma once

#include <QList>
#include <QObject>
#include <QVariantMap>

class QDBusConnection;

// Tells which kinds of connection the machine has. A report comes only when the list changed.
class NetworkMonitor : public QObject {
    Q_OBJECT
public:
    enum class Kind { None, WiFi, Ethernet, Mobile, Vpn, Bluetooth, Other };
    Q_ENUM(Kind)

    using QObject::QObject;
    // Follows NetworkManager on `bus` (the system bus in the client). Its state as first read is
    // the starting point, not a change; without NetworkManager nothing is reported.
    void startPlatformWatch(const QDBusConnection& bus);
    // Records a new list and reports it when it differs from the last one.
    void report(const QList<Kind>& kinds);
    // The kinds NetworkManager's overall state and primary connection type stand for.
    static QList<Kind> kindsOf(uint state, const QString& primaryType);

Q_SIGNALS:
    void kindsChanged(const QList<NetworkMonitor::Kind>& kinds);

private Q_SLOTS:
    void onPropertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);

private:
    // Takes NetworkManager's properties in; reports a change once the first reading is in.
    void take(const QVariantMap& properties);

    QList<Kind> m_last;
    bool m_hasLast = false;
    uint m_state = 0;
    QString m_primaryType;
};
