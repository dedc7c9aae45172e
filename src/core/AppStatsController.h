#pragma once

#include "GlobalService.h"
#include "QmlSingleton.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <memory>

class QQmlEngine;
class QJSEngine;
class TrafficSubscription;

// The two speed texts under the connect button. While the connection is "Started" it keeps
// the core's traffic stream open, reopening it 2 s after it ends, fails or does not open;
// "Stopped" closes it and shows the resting texts again.
class AppStatsController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString upSpeed READ upSpeed NOTIFY upSpeedChanged)
    Q_PROPERTY(QString downSpeed READ downSpeed NOTIFY downSpeedChanged)
public:
    static inline const QString kRestingText = QStringLiteral("0.00 KB/s");

    explicit AppStatsController(QObject* parent);
    ~AppStatsController() override;
    static AppStatsController* create(QQmlEngine*, QJSEngine*) { return qmlSingleton<AppStatsController>(); }

    // Begins following the connection status of `globalService` (again, if it already did).
    Q_INVOKABLE void start(GlobalService* globalService);

    QString upSpeed() const { return m_upSpeed; }
    QString downSpeed() const { return m_downSpeed; }
    bool isStreaming() const; // tests

Q_SIGNALS:
    void upSpeedChanged();
    void downSpeedChanged();

private:
    void onStatusChanged();
    QCoro::Task<> _listenStats();
    void reopenLater(quint64 generation);
    void _reset();
    void setSpeeds(const QString& up, const QString& down);
    bool started() const;

    QString m_upSpeed = kRestingText;
    QString m_downSpeed = kRestingText;
    QPointer<GlobalService> m_global;
    QMetaObject::Connection m_statusSubscription;
    std::unique_ptr<TrafficSubscription> m_trafficSubscription;
    // Bumped whenever the stream is replaced or closed, so a stream that opens late, or a
    // reopen timer of an older stream, cannot replace a newer one.
    quint64 m_generation = 0;
};
