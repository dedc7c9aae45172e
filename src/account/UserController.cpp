#include "UserController.h"

#include "Async.h"
#include "CoreService.h"
#include "DeviceUtil.h"
#include "Events.h"
#include "GlobalService.h"
#include "Logger.h"
#include "ServiceRegistry.h"
#include "SessionCache.h"
#include "SpUtil.h"
#include "Timing.h"
#include "TokenVault.h"
#include "UserRequest.h"

#include <QScopeGuard>

namespace {
// What the user chose, as opposed to what the session brought: it outlives every session.
// (The region choice is the pair: without "first_selected_region" the next start would
// decide the region afresh over the kept one.)
const QStringList kUserChoices{QStringLiteral("userConsentAccepted"), QStringLiteral("theme_mode"),
                               QStringLiteral("selected_region"),     QStringLiteral("first_selected_region"),
                               QStringLiteral("net_protect"),         QStringLiteral("ads_protect")};
} // namespace

UserController::UserController(QObject* parent) : QObject(parent), m_signOut(this) {
    connect(&m_refresh, &QTimer::timeout, this, [this] { fetchUserInfo(); });
    connect(&m_signOut, &ActionGate::busyChanged, this, &UserController::signingOutChanged);
}

bool UserController::clearSession() { return SpUtil::clear(kUserChoices); }

GlobalService* UserController::globalService() {
    return ServiceRegistry::has<GlobalService>() ? ServiceRegistry::find<GlobalService>() : nullptr;
}

QCoro::Task<> UserController::stopCoreIfRunning(GlobalService* global) {
    if (global->proxyEnabled() && global->coreService()) co_await global->coreService()->stop();
}

void UserController::setSession(bool isLogin, const QString& token) {
    Log::registerSecret(token);
    m_authorization = token;
    // isLoginUid shares the signal: a device session that becomes an e-mail session (sign-in,
    // binding) changes only that.
    const bool changed = m_isLogin != isLogin || m_announcedLoginUid != (isLogin && m_loginInfo.isLoginUid);
    m_isLogin = isLogin;
    m_announcedLoginUid = isLoginUid();
    if (changed) Q_EMIT isLoginChanged();
}

void UserController::setUserInfo(UserInfo info) {
    m_userInfo = std::move(info);
    Q_EMIT userInfoChanged();
}

QCoro::Task<UserController*> UserController::init() {
    co_await loadTokenInfo();
    QTimer::singleShot(0, this, [this] { m_refresh.start(Timing::scaled(Timing::kProfileRefresh)); });
    co_return this;
}

QCoro::Task<> UserController::loadTokenInfo() {
    LoginInfo info;
    bool tokenInVault = false;
    try {
        info = co_await CacheUtils::getLoginInfo(&tokenInVault);
    } catch (const std::exception& e) {
        Log::warning(QStringLiteral("stored session unreadable, starting without one: ") + Log::describe(e));
    }
    m_loginInfo = info;
    if (!tokenInVault) co_return co_await takeUpStoredSession(info.token);
    // The credential store may be waiting for the user to unlock it. Start-up waits a while; an
    // answer that comes later still takes the session up, and until the store has answered
    // nothing replaces the stored one: "no answer yet" is not "no token".
    auto startupGaveUp = std::make_shared<bool>(false);
    try {
        const std::optional<QString> token = co_await Async::withTimeout(
            readStoredToken(m_sessionGeneration, startupGaveUp), Timing::kKeychainTimeout, QStringLiteral("no answer"));
        if (token) co_await takeUpStoredSession(*token);
    } catch (const Async::TimeoutError&) {
        *startupGaveUp = true;
        Log::warning(QStringLiteral("loadTokenInfo: the credential store has not answered yet; the stored session waits for it"));
    }
}

QCoro::Task<> UserController::takeUpStoredSession(QString token) {
    setSession(!token.isEmpty(), token);
    Log::debug(QStringLiteral("loadTokenInfo: session %1").arg(m_isLogin ? QStringLiteral("restored") : QStringLiteral("none")));
    if (m_isLogin) co_await fetchUserInfo();
    loginByUUID(); // not awaited; it does nothing when a session was restored
}

QCoro::Task<std::optional<QString>> UserController::readStoredToken(quint64 generation, std::shared_ptr<bool> startupGaveUp) {
    const TokenVault::Answer answer = co_await TokenVault::load();
    if (generation != m_sessionGeneration) co_return std::nullopt; // a session began or ended meanwhile: it stands
    if (answer.kind == TokenVault::Answer::Kind::Failed) {
        Log::warning(QStringLiteral("loadTokenInfo: the credential store cannot give the token (%1); the stored "
                                    "session is kept for a later start and no other replaces it")
                         .arg(answer.detail));
        co_return std::nullopt;
    }
    const QString token = answer.kind == TokenVault::Answer::Kind::Token ? answer.token : QString();
    m_loginInfo.token = token;
    if (!*startupGaveUp) co_return token; // start-up takes it up
    co_await takeUpStoredSession(token);
    if (m_isLogin) co_await announceSession(false); // the screens started without it
    co_return std::nullopt;
}

QCoro::Task<bool> UserController::loginByUUID() { return signInAsDevice(true); }

QCoro::Task<bool> UserController::signInAsDevice(bool mayRecover) {
    if (m_isLogin || m_deviceSignInRunning) co_return false;
    m_deviceSignInRunning = true;
    // Start-up waits until the session is installed (or none came): the end is told on every
    // way out, also after a sign-in that a recovery started inside this one.
    ++m_deviceSessionsPending;
    const auto ended = qScopeGuard([this] {
        if (--m_deviceSessionsPending == 0) Q_EMIT deviceSignInEnded();
    });
    const LoginInfo info = co_await DeviceUtil::loginByUID();
    m_deviceSignInRunning = false;
    // A session that began meanwhile (an e-mail sign-in) stands.
    if (!info.isLoginUid || m_isLogin) co_return false;
    co_await installSession(info, mayRecover);
    co_return true;
}

QCoro::Task<> UserController::setLogin(LoginInfo info) { return installSession(std::move(info), true); }

QCoro::Task<> UserController::installSession(LoginInfo info, bool mayRecover) {
    ++m_sessionGeneration;
    m_mayRecover = mayRecover;
    GlobalService* global = globalService();
    const bool coreRanBefore = global && global->proxyEnabled();
    Log::registerSecret(info.token);
    Log::debug(QStringLiteral("setLogin: ") + toQString(info.toJsonWithoutToken().dump()));
    co_await CacheUtils::cacheLoginInfo(info);
    m_loginInfo = info;
    setSession(true, info.token);
    co_await fetchUserInfo();
    QTimer::singleShot(Timing::scaled(Timing::kLoginEventAfterSession), this, [this, coreRanBefore] { announceSession(coreRanBefore); });
}

// A session that begins while the core runs must not keep the old session's traffic going. A
// connection made after the session began (a user who presses connect right after the sign-in
// at start-up) belongs to the new session and stays.
QCoro::Task<> UserController::announceSession(bool coreRanBefore) {
    GlobalService* global = globalService();
    if (!global) co_return; // too early in start-up: no core runs and nobody listens yet
    if (coreRanBefore) co_await stopCoreIfRunning(global);
    global->eventBus()->fire<LoginEvent>();
}

QCoro::Task<UserInfo> UserController::fetchUserInfo() {
    // Results are copies: QCoro moves from a co_returned lvalue, which would empty the member.
    if (!m_isLogin) {
        setUserInfo(UserInfo{});
        co_return UserInfo(m_userInfo);
    }
    const quint64 generation = m_sessionGeneration;
    const BaseResponse response = co_await UserRequest::getUserInfo();
    if (generation != m_sessionGeneration) co_return UserInfo(m_userInfo); // about a session that has ended
    const bool gone = response.code == kUserGoneCode && response.message.contains(QLatin1String("no rows"));
    if (response.code == 0) {
        try {
            setUserInfo(UserInfo::fromJson(response.data));
        } catch (const std::exception& e) {
            Log::warning(QStringLiteral("profile reply unreadable: ") + Log::describe(e));
        }
    } else if (gone && m_mayRecover) {
        co_return co_await startOverAsNewDevice();
    } else if (response.code == kUserGoneCode) {
        if (gone) Log::warning(QStringLiteral("the account of a session just begun anew is reported gone too; keeping the session"));
        setUserInfo(UserInfo{});
    }
    co_return UserInfo(m_userInfo);
}

QCoro::Task<UserInfo> UserController::startOverAsNewDevice() {
    Log::info(QStringLiteral("the account no longer exists; signing in as a new device"));
    ++m_sessionGeneration; // later answers about the old session count for nothing
    m_mayRecover = false;
    setSession(false, m_authorization); // the old token stays until the new session replaces it
    if (!clearSession()) Log::error(QStringLiteral("the stored session of the gone account could not be removed"));
    co_await signInAsDevice(false); // its session fetches its own profile
    if (!m_isLogin) setUserInfo(UserInfo{});
    co_return UserInfo(m_userInfo);
}

bool UserController::hasUserInfo() const { return !m_userInfo.id.value_or(QString()).isEmpty(); }

QCoro::Task<UserInfo> UserController::getUserInfo(bool forceUpdate) {
    if (!hasUserInfo() || forceUpdate) co_return co_await fetchUserInfo();
    co_return UserInfo(m_userInfo);
}

QCoro::Task<> UserController::resetLogin() {
    Log::debug(QStringLiteral("resetLogin"));
    ++m_sessionGeneration;
    setSession(false, QString());
    // The device identifier and the credential go too: the next device sign-in is a new account.
    if (!clearSession()) Log::error(QStringLiteral("resetLogin: the stored session could not be removed; the next start may restore it"));
    setUserInfo(UserInfo{}); // observers hear of it even when it was empty already
    QTimer::singleShot(Timing::scaled(Timing::kDeviceSignInAfterReset), this, [this] { signInAgain(); });
    co_return;
}

QCoro::Task<> UserController::signInAgain() {
    if (GlobalService* global = globalService()) co_await stopCoreIfRunning(global);
    co_await loginByUUID(); // the identifier was cleared: this is a new device account
}

QCoro::Task<bool> UserController::signOut() {
    const std::optional<ActionGate::Hold> hold = m_signOut.enter();
    if (!hold) co_return false;
    co_await UserRequest::logout(); // the reply does not matter
    co_await resetLogin();
    co_return true;
}

QCoro::Task<> UserController::limitLogin() {
    // A sign-out under way ends the session anyway.
    co_await signOut();
}
