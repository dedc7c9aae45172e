/*
 * Drives the account menu, login page, device page, dialogs and toasts with simulated mouse and
 * key events, then checks the result through item properties, the registered services and the
 * backend's request log. Items are looked up by object name, and a test waits until a screen has
 * appeared and its animation has ended before it clicks there, because a click goes to a position
 * in the window. State that a screen depends on, such as extra devices, a failing reply or a
 * changed login, is set up before that screen opens.
 */
#include "ConsentDialog.h"
#include "Dialogs.h"
#include "MineModalDialog.h"
#include "Navigator.h"
#include "Overlay.h"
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
    // The click comes first because key events are sent to the window and reach whichever item has
    // the focus. Each character goes through toLatin1(), so the typed text has to stay within
    // Latin-1.
    void typeInto(const QString& field, const QString& typed) {
        click(field);
        for (const QChar c : typed) QTest::keyClick(window.window(), c.toLatin1());
    }
    QString fieldText(const QString& field) { return item(field)->property("text").toString(); }
    // Gives the item's middle in scene coordinates, the ones window mouse events use: an 80 by 40
    // item yields its local point (40, 20), mapped. A missing item yields (0, 0), so wait for the
    // item before relying on the result.
    QPointF sceneCentre(const QString& name) {
        QQuickItem* target = item(name);
        return target ? target->mapToScene(QPointF(target->width() / 2, target->height() / 2)) : QPointF();
    }
    // Looks the dialog up afresh at each poll, since it may not exist yet, and is satisfied once
    // its card has grown to full scale. Until then the buttons are not at their final positions.
    // The dialog must expose a "card" item.
    bool dialogSettled(const QString& name) {
        return waitUntil([&] {
            QQuickItem* dialog = item(name);
            return dialog && dialog->property("card").value<QQuickItem*>()->scale() == 1.0;
        });
    }
};

} // namespace

TEST_F(AccountView, TheAccountMenuOpensOverTheHomePageAndStaysUnderItsPages) {
    click(QStringLiteral("mineButton"));
    ASSERT_TRUE(waitUntil([this] { return shows("mineSheet"); }));
    EXPECT_EQ(text("headerButtonLabel"), "登录");
    EXPECT_EQ(text("headerName"), user->username());
    for (const char* entry : {"customer", "bind", "setting", "help", "share", "about"})
        EXPECT_TRUE(shows(QStringLiteral("mineEntry_") + entry)) << entry;
    // Hidden for the login the fixture provides; the prompt test below clears isLoginUid before it
    // uses this entry.
    EXPECT_FALSE(shows("deleteAccountEntry"));
    // Being visible is not enough: the entry clicked next rests at its final place only when
    // "shown" has reached 1.0.
    ASSERT_TRUE(waitUntil([this] { return item("mineSheet")->property("shown").toDouble() == 1.0; }));

    click(QStringLiteral("mineEntry_bind"));
    ASSERT_TRUE(waitUntil([this] { return item("bindPage") != nullptr; }));
    ASSERT_TRUE(stackSettled());
    click(QStringLiteral("bindBack"));
    ASSERT_TRUE(waitUntil([] { return ServiceRegistry::find<Navigator>()->pages().isEmpty(); }));
    ASSERT_TRUE(stackSettled());
    // The sheet is not one of the navigator's pages: the page list is empty here while the sheet
    // is still open, so going back from a page lands on the menu.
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
    // Records each requested link in the list, so the test can count the links and inspect their
    // addresses.
    Dialogs::setUrlOpener([&opened](const QUrl& url) {
        opened << url;
        return true;
    });
    ServiceRegistry::find<Navigator>()->push(QStringLiteral("LoginPage"));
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

    // The first click leaves registration for signing in, and the second enters the
    // forgotten-password mode, where the code field shows again.
    click(QStringLiteral("loginSwitchMode"));
    click(QStringLiteral("loginForgot"));
    EXPECT_TRUE(shows("loginCode"));
    EXPECT_EQ(fieldText("loginEmail"), "reader@example.com");

    click(QStringLiteral("agreementCheck"));
    EXPECT_EQ(text("agreementCheck"), "check_circle");
    click(QStringLiteral("agreemPrivacy"));
    // The stack has to hold LoginPage alone again, with exactly one link recorded, before the form
    // is compared with its earlier state.
    ASSERT_TRUE(waitUntil([] { return ServiceRegistry::find<Navigator>()->pages() == QStringList{"LoginPage"} ; }));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].toString().endsWith("/PrivacyPolicyCn.html"));
    ASSERT_TRUE(stackSettled());
    // The tick is read as the text of its icon. Together with the address and the code field it
    // shows that the form kept its input and its mode.
    EXPECT_EQ(text("agreementCheck"), "check_circle");
    EXPECT_EQ(fieldText("loginEmail"), "reader@example.com");
    EXPECT_TRUE(shows("loginCode"));
}

TEST_F(AccountView, DevicePageShowsThisDeviceAndTheOthers) {
    // Registers a second device under the same user before the page loads its list, so row 0 is
    // this device and row 1 is the added phone.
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
    // Row 0 must remain while row 1 goes, which tells removing the chosen device apart from an
    // emptied list.
    EXPECT_TRUE(waitUntil([this] { return !shows("deviceRow_1") && shows("deviceRow_0"); }));
    EXPECT_TRUE(ServiceRegistry::find<Dialogs>()->openKinds().isEmpty());
}

TEST_F(AccountView, TheConsentDialogAnswersFromItsButtons) {
    // The call returns before the user has answered; the pending result is kept and awaited only
    // after the accept button is clicked.
    auto accepted = ConsentDialog::showAndroidConsentDialog();
    ASSERT_TRUE(waitUntil([this] { return shows("consentAccept"); }));
    ASSERT_TRUE(waitUntil([this] { return item("consentDialog")->property("card").value<QQuickItem*>()->scale() == 1.0; }));
    QTest::mouseClick(window.window(), Qt::LeftButton, {}, QPoint(10, 720)); // outside: nothing
    // Leaves time for an unwanted close to take effect; checked at once, the dialog could still be
    // listed although the click had dismissed it.
    TestSupport::spin(100);
    EXPECT_EQ(ServiceRegistry::find<Dialogs>()->openKinds(), QStringList{ConsentDialog::kKind});
    click(QStringLiteral("consentAccept"));
    EXPECT_TRUE(await(std::move(accepted)));
    EXPECT_EQ(SpUtil::getData<int>(QStringLiteral("userConsentAccepted")), 1);
    EXPECT_TRUE(waitUntil([this] { return item("consentDialog") == nullptr; }));
}

// "取消" stands left of the confirming button in every prompt of the account menu, and a double
// click on "确定" acts once: its second press never reaches the menu beneath.
TEST_F(AccountView, APromptsButtonsKeepOneOrderAndActOnce) {
    QList<QUrl> opened;
    Dialogs::setUrlOpener([&opened](const QUrl& url) {
        opened << url;
        return true;
    });
    // Clearing isLoginUid makes the menu offer account deletion and logout. The change is awaited
    // so that the menu opens with it in place.
    LoginInfo bound = user->loginInfo();
    bound.isLoginUid = false;
    await(user->setLogin(bound));
    click(QStringLiteral("mineButton"));
    ASSERT_TRUE(waitUntil([this] { return shows("mineSheet") && item("mineSheet")->property("shown").toDouble() == 1.0; }));
    // Drops the requests made during setup, so the logout count at the end covers only the
    // prompts.
    backend->clearRequests();

    // Deletion goes first because confirming the logout ends with isLoginUid true again, and the
    // deletion entry needs it false.
    for (const char* prompt : {"deleteAccountPrompt", "exitLoginPrompt"}) {
        SCOPED_TRACE(prompt);
        const QString name = QString::fromLatin1(prompt);
        click(name == "exitLoginPrompt" ? QStringLiteral("headerButton") : QStringLiteral("deleteAccountEntry"));
        ASSERT_TRUE(dialogSettled(name));
        EXPECT_LT(sceneCentre(name + "Cancel").x(), sceneCentre(name + "Confirm").x());
        // The point is taken before the first press, since the dialog may be closing or gone when
        // the second press arrives 80 ms later at the same spot.
        const QPoint confirm = sceneCentre(name + "Confirm").toPoint();
        QTest::mouseClick(window.window(), Qt::LeftButton, {}, confirm);
        QTest::mouseClick(window.window(), Qt::LeftButton, {}, confirm, 80);
        ASSERT_TRUE(waitUntil([&] { return item(name) == nullptr; }));
        TestSupport::spin(200);
        EXPECT_TRUE(ServiceRegistry::find<Navigator>()->pages().isEmpty()) << "the second press opened a page";
        EXPECT_TRUE(ServiceRegistry::find<Dialogs>()->openKinds().isEmpty());
    }
    // Two prompts received two presses each, yet the four presses may produce only one opened link
    // and one logout request.
    EXPECT_EQ(opened.size(), 1);
    ASSERT_TRUE(waitUntil([this] { return user->isLoginUid() && user->hasUserInfo(); }));
    EXPECT_EQ(backend->count(QStringLiteral("/api/v1/auth/logout/*")), 1);
}

// A server's error page in a toast shows as the characters it sent, not as a page.
TEST_F(AccountView, ToastsShowTheirTextAsPlainText) {
    const QString page = QStringLiteral("<html><body><h1>502 Bad Gateway</h1><img src=\"file:///x.png\"></body></html>");
    ServiceRegistry::find<Overlay>()->showToast(page);
    ASSERT_TRUE(waitUntil([this] { return shows("toast"); }));
    QQuickItem* label = item("toastText");
    // The format is checked as well as the text, because a label that rendered the markup would
    // still return the same string from its text property.
    EXPECT_EQ(label->property("textFormat").toInt(), int(Qt::PlainText));
    EXPECT_EQ(label->property("text").toString(), page);
}

// A long platform name stops short of the row's button; an empty list can be pulled again.
TEST_F(AccountView, DeviceRowsEndBeforeTheirButtonAndAnEmptyListCanBePulled) {
    // Only one device list request fails, so the page first shows its empty view and the reload
    // started by the pull succeeds.
    backend->fault({{"path", "/api/v1/auth/device_list"}, {"status", 502}, {"count", 1}});
    backend->call("POST", "/__test/add_devices",
                  {{"token", toStd(user->authorization())},
                   {"devices", {{{"platform", "Windows 11 Enterprise LTSC 2024 workstation x86_64 build 26100"}, {"device_id", "pc-1"}}}}});
    ServiceRegistry::find<Navigator>()->push(QStringLiteral("DevicePage"));
    ASSERT_TRUE(waitUntil([this] { return shows("emptyView"); }));
    ASSERT_TRUE(stackSettled());

    // Pulled down past the top.
    QPoint at = sceneCentre(QStringLiteral("deviceList")).toPoint();
    // Starting 150 above the centre keeps the drag balanced around it: 15 steps of 20 move the
    // pointer 300 down, to 150 below the centre. The 16 ms between steps makes it a gradual drag
    // instead of one jump.
    at.setY(at.y() - 150);
    QTest::mousePress(window.window(), Qt::LeftButton, {}, at);
    for (int step = 1; step <= 15; ++step) QTest::mouseMove(window.window(), at + QPoint(0, step * 20), 16);
    QTest::mouseRelease(window.window(), Qt::LeftButton, {}, at + QPoint(0, 300), 16);
    ASSERT_TRUE(waitUntil([this] { return shows("deviceRow_1"); }));
    EXPECT_FALSE(shows("emptyView"));

    QQuickItem* platform = item("devicePlatform_1");
    // Truncation proves that the name really was too long for its space; without it, the position
    // check below could pass with a short name.
    EXPECT_TRUE(platform->property("truncated").toBool());
    EXPECT_LT(platform->mapToScene(QPointF(platform->width(), 0)).x(), item("deviceLogout_1")->mapToScene(QPointF(0, 0)).x());
}
