#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

// The home page's full-screen notices. Each opens through the Dialogs service; the objects
// below are the behaviour behind the buttons of the views, created by the views themselves.
// Each acts once: a button pressed again while its dialog goes away does nothing.

// Dialog kinds, also the names the views are registered under.
namespace DialogKind {
inline const QString Welcome = QStringLiteral("WelcomeNotificationDialog");
inline const QString ForceOffline = QStringLiteral("ForceOfflineNotificationDialog");
inline const QString Maintenance = QStringLiteral("MaintenanceDialog");
inline const QString NewVersion = QStringLiteral("HasNewVersionDialog");
} // namespace DialogKind

// Opens the maintenance notice showing `message`; returns the dialog id.
int showMaintenanceDialog(const QString& message);
// Opens the new-version notice and returns at once (with the dialog id).
int showHasNewVersion();

class WelcomeNotificationDialog : public QObject {
    Q_OBJECT
    QML_ELEMENT
public:
    using QObject::QObject;
    static int show();

    // "开始体验": remember the notice was seen, then let the view play its exit.
    Q_INVOKABLE void handlerStart();
    // "前往下载": open the download page; the dialog closes once the browser request returned,
    // and stays open when the request itself failed.
    Q_INVOKABLE void handlerDownload();

Q_SIGNALS:
    void dismissRequested();

private:
    QCoro::Task<> goToDownload();
    bool m_closing = false;
    bool m_opening = false;
};

class ForceOfflineNotificationDialog : public QObject {
    Q_OBJECT
    QML_ELEMENT
public:
    using QObject::QObject;
    static int show(const QString& message);
};

class HasNewVersionDialog : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int dialogId MEMBER m_dialogId)
public:
    using QObject::QObject;

    Q_INVOKABLE void handlerCancel();
    // Closes with result 1, then opens the download page in the browser.
    Q_INVOKABLE void handlerUpdate();

private:
    int m_dialogId = 0;
    bool m_closing = false;
};
