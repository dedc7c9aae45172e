#pragma once

#include "EventBus.h"
#include "NetworkMonitor.h"
#include "NodeDelays.h"
#include "QmlSingleton.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

class CoreService;
class QQmlEngine;
class QJSEngine;

namespace ConnectionStatus {
inline const QString Stopped = QStringLiteral("Stopped");
inline const QString Starting = QStringLiteral("Starting");
inline const QString Started = QStringLiteral("Started");
inline const QString Stopping = QStringLiteral("Stopping");
} // namespace ConnectionStatus

// The app-wide service: event bus, the one core supervisor, the shared connection status,
// the proxy flag, the node delay figures and the network watch. It sits at the bottom of the
// layers so that every part can reach this shared state; the core supervisor it holds is made
// by the factory the composition root gives CoreService.
class GlobalService : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString connectionStatus READ connectionStatus NOTIFY connectionStatusChanged)
    Q_PROPERTY(bool proxyEnabled READ proxyEnabled NOTIFY proxyEnabledChanged)
    Q_PROPERTY(NodeDelays* nodeDelays READ nodeDelays CONSTANT)
public:
    explicit GlobalService(QObject* parent);
    static GlobalService* create(QQmlEngine*, QJSEngine*) { return qmlSingleton<GlobalService>(); }

    QCoro::Task<GlobalService*> init();
    void initLoading();
    QCoro::Task<> listenCoreConnection();
    void listenNet();

    EventBus* eventBus() { return &m_eventBus; }
    CoreService* coreService() const { return m_coreService; }
    NodeDelays* nodeDelays() { return &m_nodeDelays; }
    NetworkMonitor* networkMonitor() { return &m_network; }

    QString connectionStatus() const { return m_connectionStatus; }
    bool proxyEnabled() const { return m_proxyEnabled; }
    // `notifyAlways` tells observers even when the value did not change.
    void setConnectionStatus(const QString& status, bool notifyAlways = false);
    void setProxyEnabled(bool enabled, bool notifyAlways = false);

Q_SIGNALS:
    void connectionStatusChanged();
    void proxyEnabledChanged();
    // A watched network change (after the watch started); the region lookup follows it.
    void networkChanged();

private:
    void onNetworkChanged(const QList<NetworkMonitor::Kind>& kinds);

    EventBus m_eventBus;
    NodeDelays m_nodeDelays;
    NetworkMonitor m_network;
    CoreService* m_coreService = nullptr;
    QString m_connectionStatus = ConnectionStatus::Stopped;
    bool m_proxyEnabled = false;
};
