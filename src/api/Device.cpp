/*
 * Maps device records from JSON to the struct and back, one record or a whole list at a time.
 */
#include "Device.h"

#include "RecordJson.h"

#include <stdexcept>

using namespace RecordJson;

Device Device::fromJson(const Json& json) {
    requireObject(json, "device record");
    Device device;
    device.id = integer(json, "id");
    device.userId = text(json, "user_id");
    device.platform = text(json, "platform");
    device.deviceId = text(json, "device_id");
    device.loginTime = dateTime(json, "login_time");
    return device;
}

QList<Device> Device::listFromJson(const Json& json) {
    if (!json.is_array()) throw std::runtime_error("device list is not a JSON array");
    QList<Device> devices;
    // An entry that throws abandons the whole list; the devices read before it are not returned.
    for (const Json& item : json) devices << fromJson(item);
    return devices;
}

// Uses the same member names as fromJson, so a renamed key has to change in both.
Json Device::toJson() const {
    Json json = Json::object();
    json["id"] = optionalInt(id);
    json["user_id"] = optionalText(userId);
    json["platform"] = optionalText(platform);
    json["device_id"] = optionalText(deviceId);
    json["login_time"] = optionalDate(loginTime);
    return json;
}
