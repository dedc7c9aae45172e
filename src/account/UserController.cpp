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

UserController::UserController(QObject* parent) : QObject(parent) {
    connect(&m_refresh, &QTimer::timeout, this, [this] { _fetchUserInfo(); });
}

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
    if (m_isLogin) co_await _fetchUserInfo();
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

QCoro::Task<bool> UserController::loginByUUID() {
    if (m_isLogin) co_return false;
    const LoginInfo info = co_await DeviceUtil::loginByUID();
    if (!info.isLoginUid) co_return false;
    setLogin(info); // not awaited
    co_return true;
}

QCoro::Task<> UserController::setLogin(LoginInfo info) {
    ++m_sessionGeneration;
    GlobalService* global = globalService();
    const bool coreRanBefore = global && global->proxyEnabled();
    Log::registerSecret(info.token);
    Log::debug(QStringLiteral("setLogin: ") + toQString(info.toJsonWithoutToken().dump()));
    co_await CacheUtils::cacheLoginInfo(info);
    m_loginInfo = info;
    setSession(true, info.token);
    co_await _fetchUserInfo();
    QTimer::singleShot(Timing::scaled(Timing::kLoginEventAfterSession), this, [this, coreRanBefore] { announceSession(coreRanBefore); });
    if (GlobalService* global = globalService()) global->eventBus()->fire<UpdateUserInfoEvent>();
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

QCoro::Task<UserInfo> UserController::_fetchUserInfo() {
    // Results are copies: QCoro moves from a co_returned lvalue, which would empty the member.
    if (!m_isLogin) {
        setUserInfo(UserInfo{});
        co_return UserInfo(m_userInfo);
    }
    const BaseResponse response = co_await UserRequest::getUserInfo();
    if (response.code == 0) {
        try {
            setUserInfo(UserInfo::fromJson(response.data));
        } catch (const std::exception& e) {
            Log::warning(QStringLiteral("profile reply unreadable: ") + Log::describe(e));
        }
    } else if (response.code == kUserGoneCode && response.message.contains(QLatin1String("no rows"))) {
        Log::info(QStringLiteral("the account no longer exists; signing in as a new device"));
        setSession(false, m_authorization); // the old token stays until the new session replaces it
        SpUtil::clear();
        co_await loginByUUID();
        co_return co_await _fetchUserInfo();
    } else if (response.code == kUserGoneCode) {
        setUserInfo(UserInfo{});
    }
    co_return UserInfo(m_userInfo);
}

bool UserController::hasUserInfo() const { return !m_userInfo.id.value_or(QString()).isEmpty(); }

QCoro::Task<UserInfo> UserController::getUserInfo(bool forceUpdate) {
    if (!hasUserInfo() || forceUpdate) co_return co_await _fetchUserInfo();
    co_return UserInfo(m_userInfo);
}

QCoro::Task<> UserController::resetLogin() {
    Log::debug(QStringLiteral("resetLogin"));
    ++m_sessionGeneration;
    setSession(false, QString());
    // Every key, the device identifier and the credential included.
    if (!SpUtil::clear()) Log::error(QStringLiteral("resetLogin: the stored session could not be removed; the next start may restore it"));
    setUserInfo(UserInfo{}); // observers hear of it even when it was empty already
    QTimer::singleShot(Timing::scaled(Timing::kDeviceSignInAfterReset), this, [this] { signInAgain(); });
    co_return;
}

QCoro::Task<> UserController::signInAgain() {
    if (GlobalService* global = globalService()) co_await stopCoreIfRunning(global);
    co_await loginByUUID(); // the identifier was cleared: this is a new device account
}

QCoro::Task<> UserController::limitLogin() {
    if (m_limitLoginRunning) co_return;
    m_limitLoginRunning = true;
    co_await UserRequest::logout(); // the reply does not matter
    co_await resetLogin();
    if (GlobalService* global = globalService()) global->eventBus()->fire<TipsInfoEvent>();
    m_limitLoginRunning = false;
}
