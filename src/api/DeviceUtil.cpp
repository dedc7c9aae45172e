/*
 * Keeps one stored identifier for the installation and signs in with it. Whichever getter finds
 * the store empty sets off its creation, and the sign-in waits for the identifier before sending
 * it as both account and key.
 */
#include "DeviceUtil.h"

#include "Logger.h"
#include "RecordJson.h"
#include "SpUtil.h"
#include "UserRequest.h"

#include <QUuid>

namespace {
const QString kDeviceIdKey = QStringLiteral("tandem_uuid");
constexpr int kSignedIn = 0;
constexpr int kSignedInAccepted = 1503;
} // namespace

QCoro::Task<QString> DeviceUtil::getDeviceId() {
    const QString stored = SpUtil::getData<QString>(kDeviceIdKey, QString());
    if (!stored.isEmpty()) co_return stored;
    const QString created = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    co_await SpUtil::setData(kDeviceIdKey, created);
    co_return created;
}

QString DeviceUtil::getDeviceIdFromCache() {
    const QString stored = SpUtil::getData<QString>(kDeviceIdKey, QString());
    // A QCoro task starts running when called, so creation proceeds although the returned task is
    // dropped.
    if (stored.isEmpty()) getDeviceId(); // not awaited: the next request carries it
    return stored;
}

QCoro::Task<LoginInfo> DeviceUtil::loginByUID() {
    const QString deviceId = co_await getDeviceId();
    LoginInfo notSignedIn;
    if (deviceId.isEmpty()) co_return notSignedIn;

    Json body = Json::object();
    body["account"] = toStd(deviceId);
    body["account_key"] = toStd(deviceId);
    body["account_type"] = "APPLE_UID";
    const BaseResponse response = co_await UserRequest::login(body);
    Log::debug(QStringLiteral("loginByUID body: %1 reply: %2").arg(RecordJson::forLog(body), response.toString()));
    // Code 1503 counts as signed in just like 0; any other, such as 99999 after a failed exchange,
    // yields the empty record.
    if (response.code != kSignedIn && response.code != kSignedInAccepted) co_return notSignedIn;
    try {
        LoginInfo info = LoginInfo::fromJson(response.data);
        // Set only once the reply has been decoded, so a record with the flag always holds a
        // readable session.
        info.isLoginUid = true;
        co_return info;
    } catch (const std::exception& e) {
        Log::warning(QStringLiteral("device sign-in reply unreadable: ") + Log::describe(e));
        co_return notSignedIn;
    }
}
