/*
 * Checks how the backend's JSON replies become records and go back to JSON, and how times and
 * digests are turned into text. Raw JSON text goes through parse into a record's fromJson; the
 * tests then look at the defaults for absent or null members, the exception for members of the
 * wrong type, and the form toJson writes. Tests whose answers depend on the local zone run on a
 * fixture that switches the process to a fixed one and puts the previous value back. The other
 * tests need no set-up and share no state.
 */
#include "BaseResponse.h"
#include "CryptoUtils.h"
#include "DateUtils.h"
#include "Device.h"
#include "LoginInfo.h"
#include "UserInfo.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

// Malformed text makes Json::parse throw here, before any record is involved, so the refusal tests
// below use bodies that are valid JSON of the wrong shape.
Json parse(const char* text) { return Json::parse(text); }

// A fixed zone without daylight saving, so local-time answers are the same on every machine.
class TokyoTime : public ::testing::Test {
protected:
    // The old value has to be read before it is overwritten. tzset makes the C library read TZ
    // again; without it, local-time conversions could keep using the zone loaded earlier.
    void SetUp() override {
        m_oldTz = qgetenv("TZ");
        qputenv("TZ", "Asia/Tokyo");
        tzset();
    }
    // TZ belongs to the whole process, so tests that run later in the same binary would see Tokyo
    // time if it were not put back.
    void TearDown() override {
        qputenv("TZ", m_oldTz);
        tzset();
    }
    // Holds TZ as SetUp found it, for TearDown.
    QByteArray m_oldTz;
};

} // namespace

// An absent member and an explicit null give the same result: code 0, an empty message and null
// data. The data member may be of any JSON type, here an object or a plain string, and is handed
// on unchanged.
TEST(BaseResponseTest, ReadsEnvelopesWithDefaults) {
    struct Case {
        const char* body;
        int code;
        const char* message;
        const char* data; // JSON text, "null" when absent
    } cases[] = {
        {R"({"code":0})", 0, "", "null"},
        {R"({"message":"x"})", 0, "x", "null"},
        {R"({"code":null,"message":null,"data":null})", 0, "", "null"},
        {R"({"code":1507,"message":"m","data":{"a":[1,"b"]}})", 1507, "m", R"({"a":[1,"b"]})"},
        {R"({"code":0,"data":"text"})", 0, "", R"("text")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const BaseResponse r = BaseResponse::fromJson(parse(c.body));
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.message, QString::fromUtf8(c.message));
        EXPECT_EQ(r.data, parse(c.data));
    }
}

TEST(BaseResponseTest, RefusesBodiesThatAreNotEnvelopes) {
    // Values are not converted: the text "0", the fraction 1.5 and the boolean true are each
    // refused as a code, although each could be turned into a number.
    for (const char* body : {R"([])", R"("ok")", R"(42)", R"({"code":"0"})", R"({"code":1.5})", R"({"code":true})",
                             R"({"message":5})", R"({"message":["x"]})"}) {
        SCOPED_TRACE(body);
        EXPECT_THROW(BaseResponse::fromJson(parse(body)), std::runtime_error);
    }
}

TEST(BaseResponseTest, TextFormLeavesSecretsOut) {
    BaseResponse r;
    r.code = 1507;
    r.message = QStringLiteral("m");
    // One secret sits at the top level and the other in an object within an array, so leaving
    // secrets out has to reach nested values. The harmless x beside account_key must survive,
    // which shows that the rest of the inner object is kept.
    r.data = parse(R"({"token":"t0ps3cr3t-token","id":"7","inner":[{"account_key":"d1g3st","x":1}]})");
    const QString text = r.toString();
    EXPECT_TRUE(text.startsWith(QStringLiteral("BaseResponse{_status: 1507, _message: m, _data: "))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("t0ps3cr3t"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("d1g3st"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\"x\":1")));
}

TEST(LoginInfoTest, MissingMembersTakeTheirDefaults) {
    const LoginInfo info = LoginInfo::fromJson(parse(R"({"token":"abc"})"));
    EXPECT_EQ(info.deviceCount, 2);
    EXPECT_EQ(info.status, 1);
    EXPECT_FALSE(info.isLoginUid);
    EXPECT_FALSE(info.createAt.has_value());
    EXPECT_EQ(info.id, QString());
    EXPECT_EQ(info.uuid, QString());
    // A null device_count falls back to 2 just as an absent one does.
    EXPECT_EQ(LoginInfo::fromJson(parse(R"({"device_count":null,"status":null})")).deviceCount, 2);
}

// The reply goes fromJson, toJson, fromJson again. 12:00 UTC is 21:00 in Tokyo, and the stored
// text carries no offset, so the instant comes back unchanged only because it is read in the zone
// it was written in.
TEST_F(TokyoTime, LoginInfoSurvivesItsOwnStoredFormExceptTheNickname) {
    const LoginInfo reply = LoginInfo::fromJson(parse(R"({"id":"9","username":"nick","account":"a@b.c","status":3,
        "create_at":"2024-03-01T12:00:00Z","token":"tok","is_login_uid":true,"device_count":5,"uuid":"u-1"})"));
    // ASSERT rather than EXPECT, because the next line dereferences the optional.
    ASSERT_TRUE(reply.createAt.has_value());
    EXPECT_EQ(reply.createAt->toString(QStringLiteral("yyyy-MM-dd HH:mm")), QStringLiteral("2024-03-01 21:00"));

    const Json stored = reply.toJson();
    EXPECT_EQ(stored["nickname"], "nick");
    EXPECT_EQ(stored["create_at"], "2024-03-01T21:00:00.000"); // local time, no zone
    const LoginInfo restored = LoginInfo::fromJson(stored);
    EXPECT_EQ(restored.nickname, QString()); // stored as "nickname", read from "username"
    EXPECT_EQ(restored.id, QStringLiteral("9"));
    EXPECT_EQ(restored.account, QStringLiteral("a@b.c"));
    EXPECT_EQ(restored.status, 3);
    EXPECT_EQ(restored.token, QStringLiteral("tok"));
    EXPECT_TRUE(restored.isLoginUid);
    EXPECT_EQ(restored.deviceCount, 5);
    EXPECT_EQ(restored.uuid, QStringLiteral("u-1"));
    // Compared as milliseconds since the epoch, so it is the instant that must match, whatever
    // zone each value is expressed in.
    EXPECT_EQ(restored.createAt->toMSecsSinceEpoch(), reply.createAt->toMSecsSinceEpoch());
    EXPECT_FALSE(reply.toJsonWithoutToken().contains("token"));
}

TEST(RecordsTest, AMemberOfTheWrongTypeFailsTheRead) {
    // One bad member is enough to lose the whole record; nothing falls back to a default here.
    // Note that the id is text in LoginInfo and UserInfo but a number in Device, so 9 is refused
    // here while "1" is refused for a device.
    for (const char* body : {R"({"id":9})", R"({"status":"1"})", R"({"is_login_uid":"true"})", R"({"device_count":2.5})",
                             R"({"create_at":5})", R"({"create_at":"yesterday"})", R"({"token":["t"]})", R"([])"}) {
        SCOPED_TRACE(body);
        EXPECT_THROW(LoginInfo::fromJson(parse(body)), std::runtime_error);
    }
    // The login_at case has the right type and the right layout, but month 13 and day 40 do not
    // exist, so the read fails instead of leaving the date empty.
    for (const char* body : {R"({"id":1})", R"({"state":"on"})", R"({"is_kol":false})", R"({"source":1})",
                             R"({"login_at":"2024-13-40T00:00:00Z"})", R"("user")"}) {
        SCOPED_TRACE(body);
        EXPECT_THROW(UserInfo::fromJson(parse(body)), std::runtime_error);
    }
    for (const char* body : {R"({"id":"1"})", R"({"user_id":1})", R"({"login_time":true})"}) {
        SCOPED_TRACE(body);
        EXPECT_THROW(Device::fromJson(parse(body)), std::runtime_error);
    }
    EXPECT_THROW(Device::listFromJson(parse(R"({"id":1})")), std::runtime_error);
    // The first element is valid, yet the list is not returned in part: one bad element fails the
    // whole read.
    EXPECT_THROW(Device::listFromJson(parse(R"([{"id":1},{"id":"2"}])")), std::runtime_error);
}

TEST(UserInfoTest, EmptyProfileAndDatesAsSent) {
    // An empty object is a valid profile. Id, username and state stay unset, so a caller can tell
    // that they were not sent, whereas source and isKol take plain defaults that look the same as
    // a sent "" or 0.
    const UserInfo empty = UserInfo::fromJson(Json::object());
    EXPECT_FALSE(empty.id.has_value());
    EXPECT_FALSE(empty.username.has_value());
    EXPECT_FALSE(empty.state.has_value());
    EXPECT_EQ(empty.source, QString());
    EXPECT_EQ(empty.isKol, 0);

    const UserInfo user = UserInfo::fromJson(parse(R"({"id":"7","username":"ann","show_id":"123","source":"CN",
        "state":1,"net_speed":3,"login_at":"2024-03-01T12:00:00+08:00","uuid":"u"})"));
    EXPECT_EQ(user.id, QStringLiteral("7"));
    EXPECT_EQ(user.showId, QStringLiteral("123"));
    EXPECT_EQ(user.source, QStringLiteral("CN"));
    EXPECT_EQ(user.netSpeed, 3);
    ASSERT_TRUE(user.loginAt.has_value());
    // The offset sent, +08:00 or 28800 seconds, stays with the value and is written out again by
    // toJson. LoginInfo differs: it turns its create_at into local time.
    EXPECT_EQ(user.loginAt->offsetFromUtc(), 8 * 3600); // not converted
    EXPECT_EQ(user.toJson()["login_at"], "2024-03-01T12:00:00.000+08:00");
    // A date that was never sent is still written, as a null member.
    EXPECT_TRUE(user.toJson()["create_at"].is_null());
}

// The second device has nothing but an id: its other members stay unset rather than failing the
// list, and an unset login_time is written back as null.
TEST(DeviceTest, ListKeepsOrderAndAbsentMembers) {
    const QList<Device> devices = Device::listFromJson(parse(
        R"([{"id":2,"user_id":"7","platform":"Windows","device_id":"d2","login_time":"2024-03-01T12:00:00Z"},{"id":1}])"));
    ASSERT_EQ(devices.size(), 2);
    EXPECT_EQ(devices[0].id, 2);
    EXPECT_EQ(devices[0].deviceId, QStringLiteral("d2"));
    EXPECT_EQ(devices[1].id, 1);
    EXPECT_FALSE(devices[1].platform.has_value());
    EXPECT_FALSE(devices[1].loginTime.has_value());
    EXPECT_TRUE(devices[1].toJson()["login_time"].is_null());
}

// Input with a zone is moved to Tokyo, nine hours ahead of UTC: 12:00+08:00 is 04:00 UTC and shows
// as 13:00, and 12:00-0130 is 13:30 UTC and shows as 22:30. Fractions of a second are dropped, and
// a date alone counts as midnight. Text that is no date, including 30 February, gives an empty
// string and no exception.
TEST_F(TokyoTime, ParseApiTimeShowsLocalTime) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"2024-03-01T12:00:00Z", "2024-03-01 21:00:00"},
        {"2024-03-01T12:00:00.123456789Z", "2024-03-01 21:00:00"},
        {"2024-03-01T12:00:00+08:00", "2024-03-01 13:00:00"},
        {"2024-03-01T12:00:00-0130", "2024-03-01 22:30:00"},
        {"2024-12-31T23:30:00Z", "2025-01-01 08:30:00"},
        {"2024-03-01T12:00:00", "2024-03-01 12:00:00"}, // no zone: shown as it is
        {"2024-03-01 12:00:05", "2024-03-01 12:00:05"},
        {"2024-03-01", "2024-03-01 00:00:00"},
        {"yesterday", ""},
        {"2024-02-30T00:00:00Z", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(parseApiTime(QString::fromUtf8(c.in)), QString::fromUtf8(c.out));
    }
    EXPECT_EQ(changeLocalTime(QDateTime(QDate(2024, 3, 1), QTime(1, 2, 3), Qt::LocalTime)), QStringLiteral("2024-03-01 01:02:03"));
    // The same clock reading marked as UTC moves forward nine hours, from 01:02:03 to 10:02:03,
    // while the local one above stays as it is.
    EXPECT_EQ(changeLocalTime(QDateTime(QDate(2024, 3, 1), QTime(1, 2, 3), Qt::UTC)), QStringLiteral("2024-03-01 10:02:03"));
}

TEST(CryptoUtilsTest, Md5IsLowercaseHexOfUtf8) {
    EXPECT_EQ(CryptoUtils::generateMd5(QString()), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    EXPECT_EQ(CryptoUtils::generateMd5(QStringLiteral("password")), QStringLiteral("5f933566e6a228758725650790720349"));
    // Pins the encoding: non-ASCII characters become different bytes in another encoding, and the
    // digest would change with them. The ASCII case above could not show that.
    EXPECT_EQ(CryptoUtils::generateMd5(QStringLiteral("密码123")), QStringLiteral("d18902dd4cc8df459a9e769dc749888d"));
}
