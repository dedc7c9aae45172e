#pragma once

#include "ProxyNodeView.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

class AppNotificationController;
class AppStatsController;
class GlobalService;

// The main screen's behaviour: the background work it starts (server flags, the periodic delay
// refresh, the review policy), the watchers that turn notification requests into dialogs,
// the speed texts it shows and the actions of its buttons. Created once by the QML root; it
// lives as long as the program.
class HomePage : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString upSpeed READ upSpeed NOTIFY speedChanged)
    Q_PROPERTY(QString downSpeed READ downSpeed NOTIFY speedChanged)
    Q_PROPERTY(ProxyNodeView* node READ node CONSTANT)
public:
    static constexpr int kDelayRefresh = 360'000; // ms between two delay tests of the nodes
    static constexpr int kReviewCheck = 3'000;    // ms after the profile before asking for a review
    explicit HomePage(QObject* parent = nullptr);

    void classBegin() override {}
    // The background work needs the session: it starts once start-up has signed in.
    void componentComplete() override;

    // Background work, then the watchers, then the traffic statistics.
    void initState();
    QCoro::Task<> initDaemon();
    void initListener();

    void checkAndShowWelcomeDialog();
    void showForceOfflineDialog(const QString& message);

    // The account button.
    Q_INVOKABLE void buildMineWidget();
    // The node button: opens the node page; the node shown is re-read when that page closes.
    Q_INVOKABLE void openChangeProxy();
    // The title strip's close button: stops the core, then ends the program.
    Q_INVOKABLE void handlerClose();
    QCoro::Task<> closeApp();

    QString upSpeed() const;
    QString downSpeed() const;
    ProxyNodeView* node() { return &m_node; }

Q_SIGNALS:
    void speedChanged();

private:
    static QCoro::Task<> _refreshServerFlags(QPointer<HomePage> self);
    void _startReviewPolicy();
    AppStatsController* _stats();
    AppNotificationController* _notif();

    QPointer<GlobalService> m_global;
    QPointer<AppStatsController> m_stats;
    QPointer<AppNotificationController> m_notif;
    ProxyNodeView m_node;
    QTimer m_delayRefresh;
};
