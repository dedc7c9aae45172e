#pragma once

#include "ActionGate.h"
#include "LoginInfo.h"
#include "UserInfo.h"
#include "QmlSingleton.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <memory>
#include <optional>

class GlobalService;
class QQmlEngine;
class QJSEngine;

// The session: whether one exists, its token (sent as "Authorization"), the sign-in record
// and the user's profile. It restores the stored session at start, refreshes the profile
// every 600 s, signs in under the device identifier whenever no session exists, and resets
// everything on sign-out, on a forced sign-out and when the account no longer exists.
class UserController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool isLogin READ isLogin NOTIFY isLoginChanged)
    Q_PROPERTY(bool isLoginUid READ isLoginUid NOTIFY isLoginChanged)
    Q_PROPERTY(QString username READ username NOTIFY userInfoChanged)
    Q_PROPERTY(QString userId READ userId NOTIFY userInfoChanged)
    Q_PROPERTY(QString showId READ showId NOTIFY userInfoChanged)
    Q_PROPERTY(bool signingOut READ signingOut NOTIFY signingOutChanged)
public:
    static constexpr int kUserGoneCode = 1400;

    explicit UserController(QObject* parent);
    static UserController* create(QQmlEngine*, QJSEngine*) { return qmlSingleton<UserController>(); }

    // Restores the session and starts the periodic profile refresh.
    QCoro::Task<UserController*> init();
    QCoro::Task<> loadTokenInfo();
    // A device sign-in when no session is held and none is under way; true when it signed in,
    // once the new session is installed.
    QCoro::Task<bool> loginByUUID();
    // Installs a new session (device or e-mail).
    QCoro::Task<> setLogin(LoginInfo info);
    QCoro::Task<UserInfo> getUserInfo(bool forceUpdate = false);
    QCoro::Task<UserInfo> fetchUserInfo();
    bool hasUserInfo() const;
    // Drops the session and everything it stored, keeping the user's own choices (consent,
    // theme, region, protection switches); a new device session follows 200 ms later.
    QCoro::Task<> resetLogin();
    // The logout request, then resetLogin(). One at a time: while one runs, every further
    // sign-out (a second press, the forced sign-out its own request may set off) is refused
    // with false.
    QCoro::Task<bool> signOut();
    // The forced sign-out for the device limit.
    QCoro::Task<> limitLogin();

    bool isLogin() const { return m_isLogin; }
    bool isLoginUid() const { return m_isLogin && m_loginInfo.isLoginUid; }
    QString authorization() const { return m_authorization; }
    const LoginInfo& loginInfo() const { return m_loginInfo; }
    const UserInfo& userInfo() const { return m_userInfo; }
    QString username() const { return m_userInfo.username.value_or(QString()); }
    QString userId() const { return m_userInfo.id.value_or(QString()); }
    QString showId() const { return m_userInfo.showId.value_or(QString()); }
    bool signingOut() const { return m_signOut.busy(); }
    // True from a device sign-in's request until its session is installed or it failed.
    bool signingInAsDevice() const { return m_deviceSessionsPending > 0; }

Q_SIGNALS:
    void isLoginChanged();
    void userInfoChanged();
    void signingOutChanged();
    void deviceSignInEnded();

private:
    void setSession(bool isLogin, const QString& token);
    void setUserInfo(UserInfo info);
    QCoro::Task<> announceSession(bool coreRanBefore);
    // The stored session with `token` (none when empty); a device sign-in when there is none.
    QCoro::Task<> takeUpStoredSession(QString token);
    // The stored session's token once the credential store answers ("" when it holds none;
    // nothing when it cannot say, or when another session began or ended since `generation`).
    // When start-up gave up waiting, it takes the session up itself.
    QCoro::Task<std::optional<QString>> readStoredToken(quint64 generation, std::shared_ptr<bool> startupGaveUp);
    QCoro::Task<> signInAgain();
    // loginByUUID(); `mayRecover` says whether the new session may start over once more when
    // the backend reports its account gone.
    QCoro::Task<bool> signInAsDevice(bool mayRecover);
    QCoro::Task<> installSession(LoginInfo info, bool mayRecover);
    // The account behind the session is gone: a new device account under a new identifier.
    QCoro::Task<UserInfo> startOverAsNewDevice();
    // Everything of the session leaves the store; the user's own choices stay.
    static bool clearSession();
    // nullptr while the app-wide service is not registered yet (early in start-up).
    static GlobalService* globalService();
    static QCoro::Task<> stopCoreIfRunning(GlobalService* global);

    bool m_isLogin = false;
    QString m_authorization;
    LoginInfo m_loginInfo;
    UserInfo m_userInfo;
    QTimer m_refresh;
    ActionGate m_signOut;
    bool m_deviceSignInRunning = false; // its request is under way
    int m_deviceSessionsPending = 0;    // sign-ins whose session is not yet installed
    // Whether the session may start over when its account is reported gone: once per session
    // begun otherwise, so a backend that keeps saying so cannot drive sign-ins in a loop.
    bool m_mayRecover = true;
    bool m_announcedLoginUid = false;
    quint64 m_sessionGeneration = 0; // counts the sessions begun or ended since start
};
