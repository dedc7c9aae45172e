/*
 * Converts between ISO-8601 text and QDateTime, and formats times for display in the machine's
 * zone.
 */
#include "DateUtils.h"

namespace DateUtils {

QDateTime parseIso(const QString& text) { return QDateTime::fromString(text.trimmed(), Qt::ISODateWithMs); }

QString toIso(const QDateTime& value) { return value.toString(Qt::ISODateWithMs); }

} // namespace DateUtils

QString parseApiTime(const QString& text) {
    // On a machine at UTC+2, "2024-05-01T10:00:00Z" becomes "2024-05-01 12:00:00".
    const QDateTime value = DateUtils::parseIso(text);
    return value.isValid() ? changeLocalTime(value) : QString();
}

QString changeLocalTime(const QDateTime& value) {
    return value.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}
