/*
 * Converts a geolocation result to and from JSON and formats it as text; toJson() and fromJson()
 * share their keys, so stored results can be read back.
 */
#include "GeoInfo.h"

#include <stdexcept>

namespace {
QString textMember(const Json& json, const char* key) {
    auto it = json.find(key);
    if (it == json.end() || it->is_null()) return {};
    if (!it->is_string()) throw std::runtime_error(std::string("geo member is not text: ") + key);
    return toQString(it->get<std::string>());
}
} // namespace

Json GeoInfo::toJson() const {
    return Json{{"ip", toStd(ip)}, {"countryCode", toStd(countryCode)}, {"isp", toStd(isp)}};
}

GeoInfo GeoInfo::fromJson(const Json& json) {
    // Without this check an array would pass as three empty fields, because find() matches nothing
    // outside an object.
    if (!json.is_object()) throw std::runtime_error("geo info is not an object");
    return GeoInfo{textMember(json, "ip"), textMember(json, "countryCode"), textMember(json, "isp")};
}

QString GeoInfo::toString() const {
    return QStringLiteral("IP: ") + ip + QStringLiteral(", Country: ") + countryCode + QStringLiteral(", ISP: ") + isp;
}
