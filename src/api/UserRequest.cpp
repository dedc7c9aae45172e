/*
 * Turns each account call into one request on the shared backend client, found in the registry at
 * call time. Sign-in and binding have their platform member filled in here; the other bodies pass
 * through as given.
 */
#include "UserRequest.h"

#include "DeviceUtil.h"
#include "HttpUtils.h"
#include "ServiceRegistry.h"

namespace {
Json withWindowsPlatform(Json map) {
    // Anything but an object is dropped, as a text or an array cannot take a named member: null
    // becomes {"platform": "Windows"}.
    if (!map.is_object()) map = Json::object();
    // Overwrites a platform the caller may have set.
    map["platform"] = "Windows";
    return map;
}
} // namespace

QCoro::Task<BaseResponse> UserRequest::login(Json map) {
    return ServiceRegistry::find<HttpUtils>()->post(QStringLiteral("/v1/login"), withWindowsPlatform(std::move(map)));
}

QCoro::Task<BaseResponse> UserRequest::getUserInfo() { return ServiceRegistry::find<HttpUtils>()->get(QStringLiteral("/v1/auth/user")); }

QCoro::Task<BaseResponse> UserRequest::sendDeviceCode(Json map) {
    return ServiceRegistry::find<HttpUtils>()->post(QStringLiteral("/v1/device_code"), std::move(map));
}

QCoro::Task<BaseResponse> UserRequest::register_(Json map) {
    return ServiceRegistry::find<HttpUtils>()->post(QStringLiteral("/v1/register"), std::move(map));
}

QCoro::Task<BaseResponse> UserRequest::forget(Json map) {
    return ServiceRegistry::find<HttpUtils>()->post(QStringLiteral("/v1/forget"), std::move(map));
}

QCoro::Task<BaseResponse> UserRequest::bindAccount(Json map) {
    return ServiceRegistry::find<HttpUtils>()->post(QStringLiteral("/v1/auth/user/bind"), withWindowsPlatform(std::move(map)));
}

QCoro::Task<BaseResponse> UserRequest::getDeviceList() {
    return ServiceRegistry::find<HttpUtils>()->get(QStringLiteral("/v1/auth/device_list"));
}

QCoro::Task<BaseResponse> UserRequest::logoutDevice(Json map) {
    return ServiceRegistry::find<HttpUtils>()->post(QStringLiteral("/v1/auth/device/logout"), std::move(map));
}

QCoro::Task<BaseResponse> UserRequest::logout() {
    // Awaited first because the identifier is part of the path.
    const QString deviceId = co_await DeviceUtil::getDeviceId();
    // LogsInterceptors::isSignOutCall matches this prefix to keep a 1507 reply from starting
    // another forced sign-out, so change both together.
    co_return co_await ServiceRegistry::find<HttpUtils>()->post(QStringLiteral("/v1/auth/logout/") + deviceId);
}
