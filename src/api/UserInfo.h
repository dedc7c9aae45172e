#pragma once

#include "Json.h"

#include <QDateTime>
#include <QString>

#include <optional>

// The signed-in user's profile. The empty profile (no id) stands for no known user.
struct UserInfo {
    std::optional<QString> id;
    std::optional<QString> username;
    std::optional<QDateTime> loginAt; // dates as sent, not converted
    std::optional<int> state;
    std::optional<QDateTime> createAt;
    std::optional<QDateTime> updateAt;
    std::optional<QString> showId;
    int isIgnoreCheck = 0;
    int isKol = 0;
    int netSpeed = 0;
    QString source; // the account's origin region, "" when unknown
    QString uuid;

    // Absent or null members take their defaults; a member of another JSON type throws.
    static UserInfo fromJson(const Json& json);
    Json toJson() const;
};
