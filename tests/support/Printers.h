#pragma once

// How gtest prints the values our assertions compare: as readable text, never as a byte dump.
// Every test source sees these (the test support's targets include this header first), so
// every assertion of one type prints it the same way.

#include <iosfwd>

class QByteArray;
class QDateTime;
class QJsonArray;
class QJsonObject;
class QJsonValue;
class QString;
class QUrl;
class QVariant;

struct BaseResponse;
struct Device;
struct GeoInfo;
struct LoginInfo;
struct ProxyNode;
struct RegionModel;
struct UserInfo;
struct VersionCom;

void PrintTo(const QString& value, std::ostream* out);
void PrintTo(const QByteArray& value, std::ostream* out);
void PrintTo(const QUrl& value, std::ostream* out);
void PrintTo(const QDateTime& value, std::ostream* out);
void PrintTo(const QVariant& value, std::ostream* out);
void PrintTo(const QJsonValue& value, std::ostream* out);
void PrintTo(const QJsonObject& value, std::ostream* out);
void PrintTo(const QJsonArray& value, std::ostream* out);

void PrintTo(const BaseResponse& value, std::ostream* out);
void PrintTo(const Device& value, std::ostream* out);
void PrintTo(const GeoInfo& value, std::ostream* out);
void PrintTo(const LoginInfo& value, std::ostream* out);
void PrintTo(const ProxyNode& value, std::ostream* out);
void PrintTo(const RegionModel& value, std::ostream* out);
void PrintTo(const UserInfo& value, std::ostream* out);
void PrintTo(const VersionCom& value, std::ostream* out);
