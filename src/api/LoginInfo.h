#pragma once

#include "Json.h"

#include <QDateTime>
#include <QString>

#include <optional>

// The reply to a sign-in, also kept as the stored session record.
struct LoginInfo {
    QString id;
    QString nickname; // read from "username", written as "nickname"
    QString account;
    int status = 1;
    std::optional<QDateTime> createAt; // local time
    QString token;
    bool isLoginUid = false; // a device session
    int deviceCount = 2;
    QString uuid;

    // Absent or null members take their defaults; a member of another JSON type throws.
    static LoginInfo fromJson(const Json& json);
    Json toJson() const;
    // The JSON form without the session token, for log lines.
    Json toJsonWithoutToken() const;
};
