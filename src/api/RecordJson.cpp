/*
 * Reads typed members out of a JSON object and writes optional ones back. The readers share one
 * lookup that folds absent and null into nullopt, and one thrower for wrong types; the log form
 * works on a redacted copy.
 */
#include "RecordJson.h"

#include "DateUtils.h"

#include <stdexcept>

namespace RecordJson {

namespace {
// The pointer refers into `object`, so it is good only while that object lives unchanged.
const Json* member(const Json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

[[noreturn]] void wrongType(const char* key, const char* expected) {
    throw std::runtime_error(std::string("member \"") + key + "\" is not " + expected);
}

void redact(Json& json) {
    if (json.is_object()) {
        // Erased before the loop, since removing members while iterating would invalidate the
        // iterator.
        json.erase("token");
        json.erase("account_key");
        for (auto& [key, value] : json.items()) redact(value);
    } else if (json.is_array()) {
        for (auto& value : json) redact(value);
    }
}
} // namespace

std::optional<QString> text(const Json& object, const char* key) {
    const Json* v = member(object, key);
    if (!v) return std::nullopt;
    if (!v->is_string()) wrongType(key, "a text");
    return toQString(v->get<std::string>());
}

std::optional<int> integer(const Json& object, const char* key) {
    const Json* v = member(object, key);
    if (!v) return std::nullopt;
    // A number written as 3.0 is a floating value and is refused.
    if (!v->is_number_integer()) wrongType(key, "an integer");
    // Read as 64 bits so that 2147483648 reaches the range check instead of being narrowed to a
    // negative int.
    const auto value = v->get<int64_t>();
    if (value < INT_MIN || value > INT_MAX) wrongType(key, "an integer in range");
    return static_cast<int>(value);
}

std::optional<bool> boolean(const Json& object, const char* key) {
    const Json* v = member(object, key);
    if (!v) return std::nullopt;
    if (!v->is_boolean()) wrongType(key, "a boolean");
    return v->get<bool>();
}

std::optional<QDateTime> dateTime(const Json& object, const char* key) {
    const std::optional<QString> value = text(object, key);
    if (!value) return std::nullopt;
    QDateTime parsed = DateUtils::parseIso(*value);
    if (!parsed.isValid()) wrongType(key, "an ISO-8601 date-time");
    return parsed;
}

void requireObject(const Json& json, const char* what) {
    // Without this check an array would look like a record with every member absent, because
    // find() on a non-object finds nothing.
    if (!json.is_object()) throw std::runtime_error(std::string(what) + " is not a JSON object");
}

// An unset value becomes JSON null, which the readers turn back into nullopt.
Json optionalText(const std::optional<QString>& value) { return value ? Json(toStd(*value)) : Json(); }
Json optionalInt(const std::optional<int>& value) { return value ? Json(*value) : Json(); }
Json optionalDate(const std::optional<QDateTime>& value) {
    return value ? Json(toStd(DateUtils::toIso(*value))) : Json();
}

QString forLog(const Json& json) {
    Json copy = json;
    redact(copy);
    // Invalid UTF-8 is replaced; the default handler would throw from a mere log line.
    return toQString(copy.dump(-1, ' ', false, Json::error_handler_t::replace));
}

} // namespace RecordJson
