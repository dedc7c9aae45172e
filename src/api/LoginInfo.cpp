/*
 * Converts the session record between JSON and its fields. Reading goes through the typed
 * RecordJson readers, each absent member but the date taking a fixed default; writing always puts
 * out the same nine members.
 */
#include "LoginInfo.h"

#include "RecordJson.h"

using namespace RecordJson;

LoginInfo LoginInfo::fromJson(const Json& json) {
    requireObject(json, "login record");
    LoginInfo info;
    info.id = text(json, "id").value_or(QString());
    info.nickname = text(json, "username").value_or(QString());
    info.account = text(json, "account").value_or(QString());
    info.status = integer(json, "status").value_or(1);
    // An absent date leaves createAt unset; a present one is moved to local time first.
    if (auto created = dateTime(json, "create_at")) info.createAt = created->toLocalTime();
    info.token = text(json, "token").value_or(QString());
    info.isLoginUid = boolean(json, "is_login_uid").value_or(false);
    info.deviceCount = integer(json, "device_count").value_or(2);
    info.uuid = text(json, "uuid").value_or(QString());
    return info;
}

Json LoginInfo::toJson() const {
    Json json = Json::object();
    json["id"] = toStd(id);
    json["nickname"] = toStd(nickname);
    json["account"] = toStd(account);
    json["status"] = status;
    json["create_at"] = optionalDate(createAt);
    json["token"] = toStd(token);
    json["is_login_uid"] = isLoginUid;
    json["device_count"] = deviceCount;
    json["uuid"] = toStd(uuid);
    return json;
}

Json LoginInfo::toJsonWithoutToken() const {
    // Built from the full form, so a member added to toJson appears here too.
    Json json = toJson();
    json.erase("token");
    return json;
}
