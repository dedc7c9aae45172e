#pragma once

#include "Json.h"

#include <QString>

// The public IP's location as one geolocation service reported it; empty fields when nothing
// was found.
struct GeoInfo {
    QString ip;
    QString countryCode;
    QString isp;

    bool isValid() const { return !ip.isEmpty() && !countryCode.isEmpty(); }

    Json toJson() const;
    // A missing or null member reads as ""; a member that is not text throws std::runtime_error.
    static GeoInfo fromJson(const Json& json);
    QString toString() const;

    bool operator==(const GeoInfo&) const = default;
};
