#include "ConsentDialog.h"
#include "Dialogs.h"
#include "MineModalDialog.h"
#include "Navigator.h"
#include "RootViewFixture.h"
#include "ServiceRegistry.h"
#include "UserController.h"

#include <QQuickWindow>

using TestSupport::await;
using TestSupport::waitUntil;

namespace {

// The account screens inside the real root view, against the stand-in backend.
class AccountView : public SignedInRootViewFixture {
protected:
    void typeInto(const QString& field, const QString& typed) {
        click(field);
        for (const QChar c : typed) QTest::keyClick(window.window(), c.toLatin1());
    }
    QString fieldText(const QString& field) { return item(field)->property("text").toString(); }
};

} // namespace

TEST_F(AccountView, TheAccountMenuOpensOverTheHomePageAndStaysUnderItsPages) {
    click(QStringLiteral("mineButton"));
    ASSERT_TRUE(waitUntil([this] { return shows("mineSheet"); }));
    EXPECT_EQ(text("headerButtonLabel"), "登录");
    EXPECT_EQ(text("headerName"), user->username());
    for (const char* entry : {"customer", "bind", "setting", "help", "share", "about"})
        EXPECT_TRUE(shows(QStringLiteral("mineEntry_") + entry)) << entry;
    EXPECT_FALSE(shows("deleteAccountEntry"));
    ASSERT_TRUE(waitUntil([this] { return item("mineSheet")->property("shown").toDouble() == 1.0; }));

    click(QStringLiteral("mineEntry_bind"));
    ASSERT_TRUE(waitUntil([this] { return item("bindPage") != nullptr; }));
    ASSERT_TRUE(stackSettled());
    click(QStringLiteral("bindBack"));
    ASSERT_TRUE(waitUntil([] { return ServiceRegistry::find<Navigator>()->pages().isEmpty(); }));
    ASSERT_TRUE(stackSettled());
    EXPECT_TRUE(ServiceRegistry::find<MineModalDialog>()->isOpen());
    EXPECT_TRUE(shows("mineSheet"));

    click(QStringLiteral("headerButton"));
    ASSERT_TRUE(waitUntil([this] { return item("loginPage") != nullptr; }));
    ASSERT_TRUE(stackSettled());
    click(QStringLiteral("loginBack"));
    ASSERT_TRUE(waitUntil([] { return ServiceRegistry::find<Navigator>()->pages().isEmpty(); }));
    ASSERT_TRUE(stackSettled());

    // A tap above the sheet closes it once its exit has played.
    QTest::mouseClick(window.window(), Qt::LeftButton, {}, QPoint(200, 20));
    EXPECT_TRUE(waitUntil([] { return !ServiceRegistry::find<MineModalDialog>()->isOpen(); }));
    EXPECT_TRUE(waitUntil([this] { return item("mineSheet") == nullptr; }));
}

TEST_F(AccountView, TypedTextSurvivesModeChangesAndPolicyLinks) {
    QList<QUrl> opened;
    Dialogs::setUrlOpener([&opened](const QUrl& url) {
        opened << url;
        return true;
    });
    ServiceRegistry::find<Navigator>()->push(QStringLiteral("LoginPageNew"));
    ASSERT_TRUE(waitUntil([this] { return item("loginPage") != nullptr; }));
    ASSERT_TRUE(stackSettled());
    EXPECT_FALSE(shows("loginCode"));
    EXPECT_EQ(text("loginSwitchMode"), "注册");

    typeInto(QStringLiteral("loginEmail"), QStringLiteral("reader@example.com"));
    click(QStringLiteral("loginSwitchMode"));
    EXPECT_TRUE(shows("loginCode"));
    EXPECT_TRUE(shows("loginConfirmation"));
    EXPECT_EQ(text("loginSwitchMode"), "登录");
    EXPECT_EQ(fieldText("loginEmail"), "reader@example.com");

    click(QStringLiteral("loginSwitchMode"));
    click(QStringLiteral("loginForgot"));
    EXPECT_TRUE(shows("loginCode"));
    EXPECT_EQ(fieldText("loginEmail"), "reader@example.com");

    click(QStringLiteral("agreementCheck"));
    EXPECT_EQ(text("agreementCheck"), "check_circle");
    click(QStringLiteral("agreemPrivacy"));
    ASSERT_TRUE(waitUntil([] { return ServiceRegistry::find<Navigator>()->pages() == QStringList{"LoginPageNew"} ; }));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].toString().endsWith("/PrivacyPolicyCn.html"));
    ASSERT_TRUE(stackSettled());
    EXPECT_EQ(text("agreementCheck"), "check_circle");
    EXPECT_EQ(fieldText("loginEmail"), "reader@example.com");
    EXPECT_TRUE(shows("loginCode"));
}

TEST_F(AccountView, DevicePageShowsThisDeviceAndTheOthers) {
    backend->call("POST", "/__test/add_devices",
                  {{"token", toStd(user->authorization())}, {"devices", {{{"platform", "Android"}, {"device_id", "phone-1"}}}}});
    ServiceRegistry::find<Navigator>()->push(QStringLiteral("DevicePage"));
    ASSERT_TRUE(waitUntil([this] { return shows("deviceRow_1"); }));
    EXPECT_EQ(text("topBarTitle"), "登录设备");
    EXPECT_TRUE(shows("deviceOwn_0"));
    EXPECT_FALSE(shows("deviceLogout_0"));
    EXPECT_FALSE(shows("deviceOwn_1"));
    EXPECT_TRUE(shows("deviceLogout_1"));
    EXPECT_FALSE(shows("deviceSpinner"));
    EXPECT_FALSE(shows("emptyView"));

    ASSERT_TRUE(stackSettled());
    click(QStringLiteral("deviceLogout_1"));
    ASSERT_TRUE(waitUntil([this] { return shows("logoutDevicePromptConfirm"); }));
    EXPECT_EQ(text("logoutDevicePromptMessage"), "您确定要退出该设备吗");
    ASSERT_TRUE(waitUntil([this] { return item("logoutDevicePrompt")->property("card").value<QQuickItem*>()->scale() == 1.0; }));
    click(QStringLiteral("logoutDevicePromptConfirm"));
    EXPECT_TRUE(waitUntil([this] { return !shows("deviceRow_1") && shows("deviceRow_0"); }));
    EXPECT_TRUE(ServiceRegistry::find<Dialogs>()->openKinds().isEmpty());
}

TEST_F(AccountView, TheConsentDialogAnswersFromItsButtons) {
    auto accepted = ConsentDialog::showAndroidConsentDialog();
    ASSERT_TRUE(waitUntil([this] { return shows("consentAccept"); }));
    ASSERT_TRUE(waitUntil([this] { return item("consentDialog")->property("card").value<QQuickItem*>()->scale() == 1.0; }));
    QTest::mouseClick(window.window(), Qt::LeftButton, {}, QPoint(10, 720)); // outside: nothing
    TestSupport::spin(100);
    EXPECT_EQ(ServiceRegistry::find<Dialogs>()->openKinds(), QStringList{ConsentDialog::kKind});
    click(QStringLiteral("consentAccept"));
    EXPECT_TRUE(await(std::move(accepted)));
    EXPECT_EQ(SpUtil::getData<int>(QStringLiteral("userConsentAccepted")), 1);
    EXPECT_TRUE(waitUntil([this] { return item("consentDialog") == nullptr; }));
}
