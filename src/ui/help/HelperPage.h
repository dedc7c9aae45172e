#pragma once

#include "AppSettings.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <optional>

namespace DialogKind {
inline const QString HelpTip = QStringLiteral("HelpTipDialog");
}

// The help centre: static cards, two download cards the server can hide (absent until it has
// answered), three tip dialogs, the mail to support and the application's own information.
class HelperPage : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(bool showExtraCards READ showExtraCards NOTIFY showExtraCardsChanged)
    Q_PROPERTY(bool packageKnown READ packageKnown NOTIFY packageInfoChanged)
    Q_PROPERTY(QString appName READ appName NOTIFY packageInfoChanged)
    Q_PROPERTY(QString version READ version NOTIFY packageInfoChanged)
    Q_PROPERTY(QString buildNumber READ buildNumber NOTIFY packageInfoChanged)
    Q_PROPERTY(QString supportEmail READ supportEmail CONSTANT)
public:
    static const QString kPageName; // "HelperPage"

    explicit HelperPage(QObject* parent = nullptr);

    void classBegin() override {}
    void componentComplete() override;

    // Asks the server whether the download cards may show; they stay absent when it fails.
    QCoro::Task<> loadConfig();
    void loadPackageInfo();

    // Each either hands the address to the system (mail program, browser) or, when nothing
    // takes it, puts it on the clipboard; a toast says which happened once the system answered.
    // One at a time: a press while one waits for its answer does nothing.
    Q_INVOKABLE void sendEmail();
    Q_INVOKABLE void downloadMoreClients();
    Q_INVOKABLE void downloadOfflineVersion();

    Q_INVOKABLE void showConnectionHelp();
    Q_INVOKABLE void showSpeedHelp();
    Q_INVOKABLE void showAccountHelp();

    // The mail to support, its subject and body naming the client's version.
    static QUrl supportMail(const QString& address, const QString& version);

    bool showExtraCards() const { return m_showExtraCards; }
    bool packageKnown() const { return m_package.has_value(); }
    QString appName() const { return m_package ? m_package->appName : QString(); }
    QString version() const { return m_package ? m_package->version : QString(); }
    QString buildNumber() const { return m_package ? m_package->buildNumber : QString(); }
    QString supportEmail() const;

Q_SIGNALS:
    void showExtraCardsChanged();
    void packageInfoChanged();

private:
    struct Jump {
        QString address;
        QString opened;  // success toast
        QString copied;  // information toast when no browser took it
        QString failed;  // error toast
    };
    void _openOrCopy(Jump jump);
    QCoro::Task<> _jump(QUrl url, Jump jump);
    static void _showTip(const QString& title, const QString& text);

    bool m_jumping = false;
    bool m_showExtraCards = false;
    std::optional<AppSettings::PackageInfo> m_package;
};
