/*
 * Turns a decoded reply body into the envelope and the envelope into a log line; the data member
 * passes through unexamined.
 */
#include "BaseResponse.h"

#include "RecordJson.h"

#include <stdexcept>

BaseResponse BaseResponse::fromJson(const Json& json) {
    if (!json.is_object()) throw std::runtime_error("reply body is not a JSON object");
    BaseResponse response;
    response.code = RecordJson::integer(json, "code").value_or(0);
    response.message = RecordJson::text(json, "message").value_or(QString());
    if (auto it = json.find("data"); it != json.end()) response.data = *it;
    return response;
}

QString BaseResponse::toString() const {
    // Message and data share one arg() call, so a "%3" inside the message stays literal.
    return QStringLiteral("BaseResponse{_status: %1, _message: %2, _data: %3}")
        .arg(code)
        .arg(message, RecordJson::forLog(data));
}
