/*
 * Checks the rules behind the home page without showing a window. The first tests pin pure
 * mappings: error text to toast, stored choice to selector tag, show name to flag and caption. The
 * fixture tests then set values on the notification controller, let the page's watchers react and
 * read which dialogs are open. Dialog objects made in the tests have their handlers called
 * directly, with a replaced URL opener in place of a browser. Controller, dialogs and navigator
 * come from the ServiceRegistry, stored flags from SpUtil.
 */
#include "AppNotificationController.h"
#include "ConnectionBtn.h"
#include "Dialogs.h"
#include "HomePage.h"
#include "Navigator.h"
#include "NotificationDialogs.h"
#include "ProxyNodeView.h"
#include "ServiceRegistry.h"
#include "SpUtil.h"
#include "TestSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using TestSupport::await;

TEST(ConnectionBtnRules, FailureToastFollowsTheFirstMatchingRow) {
    struct Case {
        bool timeout;
        const char* text;
        const char* toast;
    };
    // A timeout wins over whatever the text says. After that, permission words are looked for
    // before configuration words: the fifth text holds both and gets the permission toast.
    const Case cases[] = {
        {true, "VPN启动超时", "连接超时，请检查网络后重试"},
        {true, "config permission", "连接超时，请检查网络后重试"},
        {false, "缺少权限", "请在系统设置中允许VPN权限"},
        {false, "operation not permitted: permission denied", "请在系统设置中允许VPN权限"},
        {false, "配置里缺少权限", "请在系统设置中允许VPN权限"},
        {false, "配置无效", "VPN配置错误，请重新设置"},
        {false, "bad config file", "VPN配置错误，请重新设置"},
        {false, "Permission denied", "启动失败"}, // the tests are case-sensitive
        {false, "CONFIG", "启动失败"},
        {false, "", "启动失败"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConnectionBtn::failureToast(c.timeout, QString::fromUtf8(c.text)), QString::fromUtf8(c.toast)) << c.text;
}

// The ALL- prefix is removed even when it is there twice, while a region prefix such as JP-
// belongs to the tag and stays.
TEST(ConnectionBtnRules, StoredChoiceBecomesTheSelectorTag) {
    EXPECT_EQ(ConnectionBtn::selectorTag("ALL-auto"), "auto");
    EXPECT_EQ(ConnectionBtn::selectorTag("JP-auto"), "JP-auto");
    EXPECT_EQ(ConnectionBtn::selectorTag("HK-01"), "HK-01");
    EXPECT_EQ(ConnectionBtn::selectorTag("ALL-ALL-auto"), "auto");
}

TEST(ProxyNodeViewRules, IconAndCaptionFromTheShowName) {
    struct Case {
        const char* showName;
        bool lan;
        const char* flag;
        const char* caption;
    };
    // A show name is a title and a tag joined by a comma. The flag comes from the region of an
    // -auto tag; other tags, or none, fall back to cn. The caption is cut at the dash, so 美国-洛杉矶
    // gives 美国. It is not always the title: the HK-auto row shows 中国大陆.
    const Case cases[] = {
        {"自动连接,ALL-auto", true, "", "自动连接"},
        {"日本,JP-auto", false, "jp", "日本"},
        {"香港", false, "cn", ""},       // no comma: neither title nor tag
        {"", false, "cn", ""},
        {"影音专线,HK-auto", false, "hk", "中国大陆"},
        {"美国-洛杉矶,US-01", false, "cn", "美国"}, // a single node: no region flag
    };
    for (const Case& c : cases) {
        const auto d = ProxyNodeView::describe(QString::fromUtf8(c.showName));
        EXPECT_EQ(d.showsLan, c.lan) << c.showName;
        EXPECT_EQ(d.flagCode, QString::fromUtf8(c.flag)) << c.showName;
        EXPECT_EQ(d.caption, QString::fromUtf8(c.caption)) << c.showName;
    }
}

TEST(ProxyNodeViewRules, NothingStoredShowsAutomaticAndRereadsWhenAPageCloses) {
    // The stored data has to be loaded before the view is built, since the view reads its show
    // name when it is created.
    await(SpUtil::getInstance());
    ProxyNodeView view;
    EXPECT_TRUE(view.showsLan());
    EXPECT_EQ(view.caption(), "自动连接");

    await(SpUtil::setData(QStringLiteral("kvr_current_proxy_show_name"), QStringLiteral("日本,JP-auto")));
    EXPECT_EQ(view.caption(), "自动连接") << "read when shown, not live";
    // The kind of page does not matter to this check; it is the closing that makes the view read
    // the stored name again.
    ServiceRegistry::find<Navigator>()->push(QStringLiteral("ChangeProxyPage"));
    ServiceRegistry::find<Navigator>()->pop();
    EXPECT_EQ(view.caption(), "日本");
    EXPECT_EQ(view.flagCode(), "jp");
}

TEST(AppNotificationControllerTest, ObserversHearOnlyRealChanges) {
    AppNotificationController c(nullptr);
    QSignalSpy welcome(&c, &AppNotificationController::showWelcomeChanged);
    QSignalSpy offline(&c, &AppNotificationController::forceOfflineMessageChanged);
    // These are the values the controller starts with, so setting them is no change and must stay
    // silent.
    c.setShowWelcome(false);
    c.setForceOfflineMessage(QString());
    EXPECT_EQ(welcome.count(), 0);
    EXPECT_EQ(offline.count(), 0);
    c.setShowWelcome(true);
    c.setShowWelcome(true);
    c.setForceOfflineMessage(QStringLiteral("x"));
    c.setForceOfflineMessage(QStringLiteral("x"));
    EXPECT_EQ(welcome.count(), 1);
    EXPECT_EQ(offline.count(), 1);
}

// The home page's watchers, driven through the registered controller as the program does.
class HomeWatchers : public ::testing::Test {
protected:
    // The order matters: the controller is registered before it is looked up, and the watchers are
    // attached before a test posts anything.
    void SetUp() override {
        await(SpUtil::getInstance());
        ServiceRegistry::putLazy<AppNotificationController>([] { return new AppNotificationController(qApp); });
        notif = ServiceRegistry::find<AppNotificationController>();
        page.initListener();
        // Records the address instead of opening a browser. It captures the fixture, so each test
        // installs its own.
        Dialogs::setUrlOpener([this](const QUrl& url) {
            opened << url;
            return openerAnswers;
        });
    }
    QStringList open() const { return ServiceRegistry::find<Dialogs>()->openKinds(); }

    AppNotificationController* notif = nullptr;
    HomePage page;
    QList<QUrl> opened;
    // What the replaced opener returns, which stands for whether the browser took the address.
    bool openerAnswers = true;
};

TEST_F(HomeWatchers, BlankMessagesOpenNothingAndStayPosted) {
    notif->setForceOfflineMessage(QStringLiteral("   "));
    notif->setMaintenanceMessage(QStringLiteral(" \t "));
    EXPECT_TRUE(open().isEmpty());
    // The text is kept as posted, spaces included; ignoring a blank message does not clear it.
    EXPECT_EQ(notif->forceOfflineMessage(), "   ");
    EXPECT_EQ(notif->maintenanceMessage(), " \t ");
}

TEST_F(HomeWatchers, APostedMessageOpensItsDialogAndIsClearedAtOnce) {
    notif->setForceOfflineMessage(QStringLiteral("账号已在别处登录"));
    ASSERT_EQ(open(), QStringList{DialogKind::ForceOffline});
    EXPECT_EQ(ServiceRegistry::find<Dialogs>()->propertiesOf(ServiceRegistry::find<Dialogs>()->lastId()).value("message"), "账号已在别处登录");
    // Clearing is what lets the same text work twice: the controller signals only real changes, so
    // a message left in place would swallow its repeat.
    EXPECT_EQ(notif->forceOfflineMessage(), "");

    // The same message again opens another dialog, even with the first still up.
    notif->setForceOfflineMessage(QStringLiteral("账号已在别处登录"));
    EXPECT_EQ(open().count(DialogKind::ForceOffline), 2);

    notif->setMaintenanceMessage(QStringLiteral("维护中"));
    EXPECT_TRUE(open().contains(DialogKind::Maintenance));
    EXPECT_EQ(notif->maintenanceMessage(), "");
}

TEST_F(HomeWatchers, WelcomeShowsOnceAndTheRequestAlwaysResets) {
    notif->setShowWelcome(true);
    ASSERT_EQ(open(), QStringList{DialogKind::Welcome});
    EXPECT_FALSE(notif->showWelcome());

    // This object is separate from the dialog the watcher opened. Its handler only asks to be
    // dismissed, so the open one is closed by hand further down.
    WelcomeNotificationDialog dialog;
    QSignalSpy dismissed(&dialog, &WelcomeNotificationDialog::dismissRequested);
    dialog.handlerStart();
    EXPECT_EQ(dismissed.count(), 1);
    EXPECT_TRUE(SpUtil::getData<bool>(QStringLiteral("welcome_dialog_shown"), false));
    ServiceRegistry::find<Dialogs>()->close(ServiceRegistry::find<Dialogs>()->lastId());

    notif->setShowWelcome(true);
    EXPECT_TRUE(open().isEmpty());
    // The request goes back to false even though nothing was shown. Left at true, a later request
    // would be no change and would reach no watcher.
    EXPECT_FALSE(notif->showWelcome());
}

TEST_F(HomeWatchers, DownloadClosesTheWelcomeUnlessTheRequestFails) {
    WelcomeNotificationDialog dialog;
    QSignalSpy dismissed(&dialog, &WelcomeNotificationDialog::dismissRequested);

    // The exception must not leave the handler. The dialog stays and the shown flag stays unset,
    // so the button can be pressed again, as happens below.
    Dialogs::setUrlOpener([](const QUrl&) -> bool { throw std::runtime_error("no browser"); });
    dialog.handlerDownload();
    EXPECT_EQ(dismissed.count(), 0);
    EXPECT_FALSE(SpUtil::getData<bool>(QStringLiteral("welcome_dialog_shown"), false));

    // A browser that refuses without raising still counts as answered.
    Dialogs::setUrlOpener([](const QUrl&) { return false; });
    dialog.handlerDownload();
    EXPECT_EQ(dismissed.count(), 1);
    EXPECT_TRUE(SpUtil::getData<bool>(QStringLiteral("welcome_dialog_shown"), false));
}

TEST_F(HomeWatchers, ANoticeActsOnceHoweverOftenItsButtonsArePressed) {
    QSignalSpy closed(ServiceRegistry::find<Dialogs>(), &Dialogs::closed);
    HasNewVersionDialog update;
    // The property ties this object to the dialog just opened; the handlers use it to close the
    // right one.
    update.setProperty("dialogId", showHasNewVersion());
    update.handlerUpdate();
    update.handlerUpdate();
    update.handlerCancel();
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(closed.count(), 1);

    WelcomeNotificationDialog welcome;
    QSignalSpy dismissed(&welcome, &WelcomeNotificationDialog::dismissRequested);
    welcome.handlerDownload();
    welcome.handlerDownload();
    welcome.handlerStart();
    // The list is shared by both halves of the test: one address from the update notice and one
    // from the welcome, despite five presses that could have acted.
    EXPECT_EQ(opened.size(), 2);
    EXPECT_EQ(dismissed.count(), 1);
}

TEST_F(HomeWatchers, NewVersionOpensResetsAndUpdateGoesToTheDownloadPage) {
    QSignalSpy closed(ServiceRegistry::find<Dialogs>(), &Dialogs::closed);
    notif->setShowNewVersion(true);
    ASSERT_EQ(open(), QStringList{DialogKind::NewVersion});
    EXPECT_FALSE(notif->showNewVersion());

    HasNewVersionDialog dialog;
    dialog.setProperty("dialogId", ServiceRegistry::find<Dialogs>()->lastId());
    dialog.handlerUpdate();
    EXPECT_TRUE(open().isEmpty());
    ASSERT_EQ(closed.count(), 1);
    // The third argument of the signal carries the result of the dialog, which is 1 after Update.
    EXPECT_EQ(closed.at(0).at(2).toInt(), 1);
    ASSERT_EQ(opened.size(), 1);
    // Only the end is compared, so the host may differ between configurations.
    EXPECT_TRUE(opened.first().toString().endsWith("/download.html"));
}
