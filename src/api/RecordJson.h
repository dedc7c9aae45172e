#pragma once

#include "Json.h"

#include <QDateTime>
#include <QString>

#include <optional>

// Typed reading of backend records. A member that is absent or null reads as nullopt; a member
// of another JSON type throws std::runtime_error naming the key, so a malformed reply fails the
// read as a whole and its caller treats it like a refused call.
namespace RecordJson {

std::optional<QString> text(const Json& object, const char* key);
std::optional<int> integer(const Json& object, const char* key);
std::optional<bool> boolean(const Json& object, const char* key);
// An ISO-8601 text, kept as sent (its zone, or local time when it has none).
std::optional<QDateTime> dateTime(const Json& object, const char* key);

// Throws unless `json` is an object; `what` names the record in the message.
void requireObject(const Json& json, const char* what);

Json optionalText(const std::optional<QString>& value);
Json optionalInt(const std::optional<int>& value);
Json optionalDate(const std::optional<QDateTime>& value);

// A compact JSON text of `json` for the developer log, with the members that carry secrets
// ("token", "account_key") removed at every depth.
QString forLog(const Json& json);

} // namespace RecordJson
