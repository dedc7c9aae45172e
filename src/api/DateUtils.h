#pragma once

#include <QDateTime>
#include <QString>

namespace DateUtils {

// Parses an ISO-8601 date or date-time ("T" or a blank between the two; optional fraction;
// "Z", "+hh:mm", "+hhmm" or "+hh" as zone), as Qt reads it. Without a zone the value is local
// time. Yields an invalid QDateTime for anything else.
QDateTime parseIso(const QString& text);

// ISO-8601 with milliseconds: "Z" for UTC, the offset for fixed offsets, nothing for local time.
QString toIso(const QDateTime& value);

} // namespace DateUtils

// "yyyy-MM-dd HH:mm:ss" in local time of an ISO-8601 text; a text without zone is shown as it
// is. Text that is not ISO-8601 gives "".
QString parseApiTime(const QString& text);

// "yyyy-MM-dd HH:mm:ss" in local time; a value without zone is unchanged by the conversion.
QString changeLocalTime(const QDateTime& value);
