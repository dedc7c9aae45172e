#pragma once

#include "Json.h"

#include <QString>

// The backend's reply envelope. Code 0 is success; every other code is a refusal whose meaning
// belongs to the caller. Code 99999 is the client's own stand-in for a failed exchange.
struct BaseResponse {
    static constexpr int kFailureCode = 99999;

    int code = 0;
    QString message;
    Json data; // null when the reply had none

    // Reads a decoded reply body. Absent or null members take their defaults; a body that is
    // not an object, a "code" that is not an integer or a "message" that is not a text throws
    // std::runtime_error.
    static BaseResponse fromJson(const Json& json);

    // For log lines only. Secrets carried in the data ("token", "account_key") are left out.
    QString toString() const;
};
