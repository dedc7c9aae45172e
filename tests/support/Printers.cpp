/*
 * Gives gtest readable text for the values an assertion compares: gtest picks the PrintTo overload
 * by the value's type and calls it while it builds a failure message. Strings and bytes share one
 * escaping routine, several Qt types go through QDebug, and the project's own types are shown as
 * their JSON, their own text or a few chosen fields. The functions write straight to the given
 * stream and keep no state between calls.
 */
#include "Printers.h"

#include "BaseResponse.h"
#include "Device.h"
#include "GeoInfo.h"
#include "LoginInfo.h"
#include "ProxyNode.h"
#include "RegionModel.h"
#include "UserInfo.h"
#include "VersionCom.h"

#include <QByteArray>
#include <QDateTime>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <ostream>

namespace {

// Bytes between double quotes, with quotes, backslashes and anything unprintable escaped, so
// that a stray control character or a trailing blank shows.
void quoted(const QByteArray& bytes, std::ostream* out, bool utf8) {
    *out << '"';
    for (const char c : bytes) {
        // Where char is signed, a byte such as 0xe9 is negative: uncast, it would pass the < 0x20
        // test and its shift would index before the start of digits.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') *out << '\\' << c;
        else if (c == '\n') *out << "\\n";
        else if (c == '\r') *out << "\\r";
        else if (c == '\t') *out << "\\t";
        else if (byte < 0x20 || byte == 0x7f || (byte >= 0x80 && !utf8)) {
            // High nibble first: byte 0x1b picks digits 1 and b and comes out as \x1b.
            static const char digits[] = "0123456789abcdef";
            *out << "\\x" << digits[byte >> 4] << digits[byte & 0xf];
        } else *out << c;
    }
    *out << '"';
}

// Whatever QDebug makes of a value, as one line.
template <class T>
void debugText(const T& value, std::ostream* out) {
    QString text;
    // The temporary QDebug is gone at the end of this statement, so its whole output is in text
    // before the next line reads it.
    QDebug(&text).nospace().noquote() << value;
    *out << text.toStdString();
}

// The replace handler puts U+FFFD for invalid UTF-8; the default one would throw while a failure
// is being printed. Indent -1 keeps the JSON on one line.
void json(const Json& value, std::ostream* out) { *out << value.dump(-1, ' ', false, Json::error_handler_t::replace); }

} // namespace

void PrintTo(const QString& value, std::ostream* out) {
    // A null and an empty QString compare equal, so the text tells them apart: null has no quotes,
    // empty shows as "".
    if (value.isNull()) *out << "null QString";
    else quoted(value.toUtf8(), out, true);
}

void PrintTo(const QByteArray& value, std::ostream* out) {
    // Bytes from 0x80 up are escaped here, as they need not be UTF-8: the two bytes of é print as
    // \xc3\xa9, while a QString shows the letter.
    if (value.isNull()) *out << "null QByteArray";
    else quoted(value, out, false);
}

void PrintTo(const QUrl& value, std::ostream* out) { *out << "QUrl(" << value.toString().toStdString() << ')'; }
void PrintTo(const QDateTime& value, std::ostream* out) { debugText(value, out); }
void PrintTo(const QVariant& value, std::ostream* out) { debugText(value, out); }
void PrintTo(const QJsonValue& value, std::ostream* out) { debugText(value, out); }
void PrintTo(const QJsonObject& value, std::ostream* out) { *out << QJsonDocument(value).toJson(QJsonDocument::Compact).toStdString(); }
void PrintTo(const QJsonArray& value, std::ostream* out) { *out << QJsonDocument(value).toJson(QJsonDocument::Compact).toStdString(); }

void PrintTo(const BaseResponse& value, std::ostream* out) {
    *out << "BaseResponse{code " << value.code << ", message ";
    PrintTo(value.message, out);
    *out << ", data ";
    json(value.data, out);
    *out << '}';
}

void PrintTo(const Device& value, std::ostream* out) { json(value.toJson(), out); }
void PrintTo(const GeoInfo& value, std::ostream* out) { json(value.toJson(), out); }
void PrintTo(const LoginInfo& value, std::ostream* out) { json(value.toJson(), out); }
void PrintTo(const UserInfo& value, std::ostream* out) { json(value.toJson(), out); }

void PrintTo(const ProxyNode& value, std::ostream* out) {
    *out << "ProxyNode{" << value.id << ", " << value.source.toStdString() << ", " << value.title.toStdString() << '}';
}

void PrintTo(const RegionModel& value, std::ostream* out) { *out << value.toString().toStdString(); }
void PrintTo(const VersionCom& value, std::ostream* out) { *out << value.toString().toStdString(); }
