#include "UserController.h"

#include "CoreService.h"
#include "DeviceUtil.h"
#include "Events.h"
#include "GlobalService.h"
#include "Logger.h"
#include "ServiceRegistry.h"
#include "SessionCache.h"
#include "SpUtil.h"
#include "Timing.h"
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
    if (m_isLogin == isLogin) return;
    m_isLogin = isLogin;
    Q_EMIT isLoginChanged();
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
    try {
        info = co_await CacheUtils::getLoginInfo();
    } catch (const std::exception& e) {
        Log::warning(QStringLiteral("stored session unreadable, starting without one: ") + QString::fromUtf8(e.what()));
    }
    m_loginInfo = info;
    setSession(!info.token.isEmpty(), info.token);
    Log::debug(QStringLiteral("loadTokenInfo: session %1").arg(m_isLogin ? QStringLiteral("restored") : QStringLiteral("none")));
    if (m_isLogin) co_await _fetchUserInfo();
    loginByUUID(); // not awaited; it does nothing when a session was restored
}

QCoro::Task<bool> UserController::loginByUUID() {
    if (m_isLogin) co_return false;
    const LoginInfo info = co_await DeviceUtil::loginByUID();
    if (!info.isLoginUid) co_return false;
    setLogin(info); // not awaited
    co_return true;
}

QCoro::Task<> UserController::setLogin(LoginInfo info) {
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
            Log::warning(QStringLiteral("profile reply unreadable: ") + QString::fromUtf8(e.what()));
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
    setSession(false, QString());
    SpUtil::clear(); // every key, the device identifier and the credential included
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
