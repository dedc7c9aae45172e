#pragma once

#include "ChangeProxyRows.h"
#include "ChangeProxyRules.h"
#include "ProxyNode.h"

#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <optional>

class CoreService;
class GlobalService;
class ProxyNodeController;
class UserController;

// The node page's state and actions: the region list with live delay figures, the delay
// passes, the automatic move to the fastest region, and the switch itself (restart the core,
// select the outbound, record the choice). Created by its view and dropped with it; work that
// is still running then finishes without touching the page.
class ChangeProxyPage : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)
    Q_PROPERTY(QString currentTag READ currentTag NOTIFY currentTagChanged)
    Q_PROPERTY(bool autoSelected READ autoSelected NOTIFY currentTagChanged)
    Q_PROPERTY(QAbstractListModel* rows READ rows CONSTANT)
public:
    static constexpr int kDelayPasses = 5;
    static constexpr int kDelayPassGap = 1'000; // ms between two passes of delay tests
    static constexpr int kSwitchAllowance = 5'000; // ms the core gets to stop, and to start again
    static constexpr int kSwitchPause = 1'000; // ms between stopping the core and starting it
    static const QString kPageName; // "ChangeProxyPage"

    explicit ChangeProxyPage(QObject* parent = nullptr);
    ~ChangeProxyPage() override;

    void classBegin() override {}
    void componentComplete() override { open(); }

    // Opening: one load, testing and switching only when connected at this moment.
    void open();
    QCoro::Task<> loadData(bool testAndSwitch);
    QCoro::Task<> changeProxy(QString title, QString tag);

    // What the view's buttons call; the work runs on without being waited for.
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void chooseAuto();
    Q_INVOKABLE void chooseRegion(const QString& title, const QString& code);
    Q_INVOKABLE void back();

    bool loaded() const { return m_nodes.has_value(); }
    QString currentTag() const { return m_currentTag; }
    bool autoSelected() const { return m_currentTag.contains(QLatin1String("ALL-auto")); }
    QAbstractListModel* rows() { return &m_rows; }
    ChangeProxyRows* regionRows() { return &m_rows; }
    QList<ProxyNode> nodes() const { return m_nodes.value_or(QList<ProxyNode>()); }
    ChangeProxyRules::TitleMap titles() const { return m_titles; }

    // Replaces the supervisor taken from GlobalService (tests drive failures through a stand-in).
    void setCoreService(CoreService* core);

Q_SIGNALS:
    void loadedChanged();
    void currentTagChanged();

private:
    // What a switch needs after the page may be gone: nothing here points into the page.
    struct Services {
        QPointer<GlobalService> global;
        QPointer<CoreService> core;
    };
    static QCoro::Task<> _switch(QPointer<ChangeProxyPage> self, Services services, QString title, QString tag);
    static QCoro::Task<> _restartAndSelect(QPointer<ChangeProxyPage> self, Services services, quint64 ticket,
                                           QString title, QString tag);
    void showNodes(const QList<ProxyNode>& nodes);
    void setCurrentTag(const QString& tag);
    bool signedIn() const;

    QPointer<GlobalService> m_global;
    QPointer<ProxyNodeController> m_controller;
    QPointer<UserController> m_user;
    QPointer<CoreService> m_core;
    std::optional<QList<ProxyNode>> m_nodes;
    QString m_currentTag = QStringLiteral("HK-auto");
    ChangeProxyRules::TitleMap m_titles;
    ChangeProxyRows m_rows;
};
