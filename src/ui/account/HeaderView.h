#pragma once

#include "ActionGate.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

class UserController;

// The account card: the user name (shortened when long), copy and refresh, and the button
// that signs in ("登录") or out ("退出") by the kind of session. It follows the session
// controller and every LoginEvent while it is shown.
class HeaderView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString displayName READ displayName NOTIFY changed)
    Q_PROPERTY(bool emailSession READ emailSession NOTIFY changed)
    Q_PROPERTY(QString buttonLabel READ buttonLabel NOTIFY changed)
    // A sign-out of this card or of the session is under way: the button takes no press.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
public:
    explicit HeaderView(QObject* parent = nullptr);

    // "Pelna" without a name; beyond 16 characters the first 6, "***" and the last 5.
    static QString displayName(const QString& username);
    // A session signed in with an e-mail (not a device session, not none).
    static bool isEmailSession(const UserController* user);

    QString displayName() const;
    bool emailSession() const;
    QString buttonLabel() const;
    bool busy() const;

    Q_INVOKABLE void copyName();
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void handlerButton();
    // Confirmation, then logout request, session reset and core stop; one at a time.
    QCoro::Task<> signOut();

Q_SIGNALS:
    void changed();
    void busyChanged();

private:
    QPointer<UserController> m_user;
    ActionGate m_signOut;
};
