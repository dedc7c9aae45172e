/*
 * Maps the user profile between JSON and its fields through the RecordJson helpers. A member of
 * the wrong type throws out of the read, so the caller never gets a half-filled profile.
 */
#include "UserInfo.h"

#include "RecordJson.h"

using namespace RecordJson;

UserInfo UserInfo::fromJson(const Json& json) {
    requireObject(json, "user record");
    UserInfo info;
    info.id = text(json, "id");
    info.username = text(json, "username");
    info.loginAt = dateTime(json, "login_at");
    info.state = integer(json, "state");
    info.createAt = dateTime(json, "create_at");
    info.updateAt = dateTime(json, "update_at");
    info.showId = text(json, "show_id");
    // From here on absence is not kept: a missing number reads as 0 and a missing text as empty.
    info.isIgnoreCheck = integer(json, "is_ignore_check").value_or(0);
    info.isKol = integer(json, "is_kol").value_or(0);
    info.netSpeed = integer(json, "net_speed").value_or(0);
    info.source = text(json, "source").value_or(QString());
    info.uuid = text(json, "uuid").value_or(QString());
    return info;
}

Json UserInfo::toJson() const {
    Json json = Json::object();
    // Unset members are written as null, not left out, and read back as unset.
    json["id"] = optionalText(id);
    json["username"] = optionalText(username);
    json["login_at"] = optionalDate(loginAt);
    json["state"] = optionalInt(state);
    json["create_at"] = optionalDate(createAt);
    json["update_at"] = optionalDate(updateAt);
    json["show_id"] = optionalText(showId);
    json["is_ignore_check"] = isIgnoreCheck;
    json["is_kol"] = isKol;
    json["net_speed"] = netSpeed;
    json["source"] = toStd(source);
    json["uuid"] = toStd(uuid);
    return json;
}
