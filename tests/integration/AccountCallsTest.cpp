// The account calls of the request classes against the stand-in backend: paths, bodies and the
// answers the screens rely on.
#include "CryptoUtils.h"
#include "DevBackend.h"
#include "Device.h"
#include "HttpUtils.h"
#include "LoginInfo.h"
#include "ServiceRegistry.h"
#include "SpUtil.h"
#include "TestSupport.h"
#include "UserController.h"
#include "UserRequest.h"

#include <gtest/gtest.h>

using TestSupport::await;
using TestSupport::DevBackend;

namespace {
// The password leaves here only as its MD5 digest. Registration, reset, login and binding all
// build their body this way, so the same password gives the same account_key in each call.
Json credentials(const QString& email, const QString& password) {
    return {{"account", toStd(email)}, {"account_key", toStd(CryptoUtils::generateMd5(password))}, {"account_type", "email"}};
}
// The body is taken by value, so adding the code leaves the caller's copy unchanged.
Json withCode(Json body, const QString& code) {
    body["code"] = toStd(code);
    return body;
}
} // namespace

// The steps share one backend and build on each other: the reset needs the registered account, and
// the device list needs the bound address and the second login.
TEST(AccountCallsTest, RegisterResetBindAndSignOutDevices) {
    DevBackend backend;
    await(SpUtil::getInstance());
    auto* controller = ServiceRegistry::put(new UserController(qApp));
    await(controller->init());
    // Awaiting init() is not taken as proof that the user is loaded, so this polls. The id
    // comparison after binding needs that user.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return controller->hasUserInfo(); }));

    // Registration needs the mailed code, once.
    const QString email = QStringLiteral("ann@quillnet.invalid");
    EXPECT_NE(await(UserRequest::sendDeviceCode({{"email", "not-an-address"}})).code, 0);
    ASSERT_EQ(await(UserRequest::sendDeviceCode({{"email", toStd(email)}})).code, 0);
    const QString code = backend.mailCode(email);
    // The wrong code goes first: the refusal must not use up the mailed one, which the next call
    // sends.
    EXPECT_NE(await(UserRequest::register_(withCode(credentials(email, QStringLiteral("pw-1")), QStringLiteral("000000")))).code, 0);
    ASSERT_EQ(await(UserRequest::register_(withCode(credentials(email, QStringLiteral("pw-1")), code))).code, 0);
    EXPECT_NE(await(UserRequest::register_(withCode(credentials(email, QStringLiteral("pw-1")), code))).code, 0);
    // The recorded body is text inside the record, hence the second parse. All three attempts used
    // pw-1, so the latest serves as well as any.
    const Json registration = Json::parse(backend.requests(QStringLiteral("/api/v1/register")).back()["body"].get<std::string>());
    EXPECT_EQ(registration["account_key"], toStd(CryptoUtils::generateMd5(QStringLiteral("pw-1"))));

    // Reset, then only the new password signs in.
    ASSERT_EQ(await(UserRequest::sendDeviceCode({{"email", toStd(email)}})).code, 0);
    // The code is read again because a new one was just requested.
    ASSERT_EQ(await(UserRequest::forget(withCode(credentials(email, QStringLiteral("pw-2")), backend.mailCode(email)))).code, 0);
    const BaseResponse refused = await(UserRequest::login(credentials(email, QStringLiteral("pw-1"))));
    EXPECT_NE(refused.code, 0);
    EXPECT_FALSE(refused.message.isEmpty()); // the screen shows it
    const BaseResponse signedIn = await(UserRequest::login(credentials(email, QStringLiteral("pw-2"))));
    ASSERT_EQ(signedIn.code, 0);
    const LoginInfo info = LoginInfo::fromJson(signedIn.data);
    EXPECT_FALSE(info.isLoginUid);
    EXPECT_EQ(info.account, email);

    // Binding attaches an address to the current (device) account.
    const QString other = QStringLiteral("bob@quillnet.invalid");
    ASSERT_EQ(await(UserRequest::sendDeviceCode({{"email", toStd(other)}})).code, 0);
    const BaseResponse bound = await(UserRequest::bindAccount(withCode(credentials(other, QStringLiteral("pw-3")), backend.mailCode(other))));
    ASSERT_EQ(bound.code, 0);
    // Neither helper sets platform, so it must have been added on the way out by the request
    // class.
    EXPECT_EQ(Json::parse(backend.requests(QStringLiteral("/api/v1/auth/user/bind")).back()["body"].get<std::string>())["platform"], "Windows");
    // Another device signs in with the bound address: the same account, a second device.
    Json otherLogin = credentials(other, QStringLiteral("pw-3"));
    // backend.call skips the request classes, so platform is set by hand.
    otherLogin["platform"] = "Windows";
    const Json asBound = backend.call("POST", QStringLiteral("/api/v1/login"), otherLogin, {{"X-Device-Id", "other-device"}}).json();
    ASSERT_EQ(asBound["code"], 0);
    EXPECT_EQ(LoginInfo::fromJson(asBound["data"]).id, controller->userId());

    // It shows in this device's list and can be signed out from here.
    const BaseResponse list = await(UserRequest::getDeviceList());
    ASSERT_EQ(list.code, 0);
    const QList<Device> devices = Device::listFromJson(list.data);
    // Fatal on mismatch, because entries 0 and 1 are indexed below.
    ASSERT_EQ(devices.size(), 2);
    // This device must come first; the sign-out then targets entry 1, the other device.
    EXPECT_EQ(devices[0].deviceId, SpUtil::getData<QString>(QStringLiteral("tandem_uuid"), QString()));
    const BaseResponse out = await(UserRequest::logoutDevice({{"id", *devices[1].id}}));
    EXPECT_EQ(out.code, 0);
    EXPECT_EQ(Device::listFromJson(await(UserRequest::getDeviceList()).data).size(), 1);
    // The token issued to the other device before its sign-out must now be refused, so the session
    // has ended as well as the list entry.
    const auto late = backend.call("GET", QStringLiteral("/api/v1/auth/user"), Json(),
                                   {{"Authorization", QByteArray::fromStdString(asBound["data"]["token"].get<std::string>())}});
    EXPECT_EQ(late.json()["code"], 1507);
}
