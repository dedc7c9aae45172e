#pragma once

#include "Json.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// One device signed in to the account.
struct Device {
    std::optional<int> id;
    std::optional<QString> userId;
    std::optional<QString> platform;
    std::optional<QString> deviceId;
    std::optional<QDateTime> loginTime; // as sent

    // Absent or null members stay absent; a member of another JSON type throws.
    static Device fromJson(const Json& json);
    // A JSON array of device objects, in the order received; anything else throws.
    static QList<Device> listFromJson(const Json& json);
    Json toJson() const;
};
