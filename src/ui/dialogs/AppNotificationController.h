/*
 * Holds the pending notice requests as bindable properties, two flags and two texts, which C++ and
 * QML share through one singleton. A request is raised by setting a property and ends when the
 * property is set back to its idle value.
 */
#pragma once

#include "QmlSingleton.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The one place where the program asks for the home page's full-screen notices. The home page
// watches each request, opens the matching dialog and clears the request. Observers hear only
// real changes.
class AppNotificationController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool showWelcome READ showWelcome WRITE setShowWelcome NOTIFY showWelcomeChanged)
    Q_PROPERTY(bool showNewVersion READ showNewVersion WRITE setShowNewVersion NOTIFY showNewVersionChanged)
    Q_PROPERTY(QString forceOfflineMessage READ forceOfflineMessage WRITE setForceOfflineMessage NOTIFY forceOfflineMessageChanged)
    Q_PROPERTY(QString maintenanceMessage READ maintenanceMessage WRITE setMaintenanceMessage NOTIFY maintenanceMessageChanged)
public:
    // The parent has no default value for a reason: a default-constructible class would be built
    // by the QML engine itself, and create() would be passed over.
    explicit AppNotificationController(QObject* parent);
    static AppNotificationController* create(QQmlEngine*, QJSEngine*) { return qmlSingleton<AppNotificationController>(); }

    bool showWelcome() const { return m_showWelcome; }
    bool showNewVersion() const { return m_showNewVersion; }
    QString forceOfflineMessage() const { return m_forceOfflineMessage; }
    QString maintenanceMessage() const { return m_maintenanceMessage; }

    void setShowWelcome(bool value);
    void setShowNewVersion(bool value);
    void setForceOfflineMessage(const QString& value);
    void setMaintenanceMessage(const QString& value);

Q_SIGNALS:
    void showWelcomeChanged();
    void showNewVersionChanged();
    void forceOfflineMessageChanged();
    void maintenanceMessageChanged();

private:
    bool m_showWelcome = false;
    bool m_showNewVersion = false;
    // Empty is the idle state of both texts. Setting the same text twice without clearing it in
    // between signals once, so a repeated notice needs the clearing step.
    QString m_forceOfflineMessage;
    QString m_maintenanceMessage;
};
