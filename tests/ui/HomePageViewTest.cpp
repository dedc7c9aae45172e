/*
 * Drives the home page inside the real root view and checks what it loads, what it draws and how
 * it reacts to presses. One fixture records each QML document the engine requests, so its test can
 * prove that other screens are not loaded early. The other opens the same view without a log and
 * reads items by object name and property. Many tests follow one pattern: act, check at once what
 * must change synchronously, then wait on what needs frames or animation. Motion is measured by
 * comparing the decoration's ambient value before and after a stretch of event processing.
 */
#include "AboutPage.h"
#include "AppFonts.h"
#include "AppNotificationController.h"
#include "AppStatsController.h"
#include "AppVisibility.h"
#include "AppWindow.h"
#include "Dialogs.h"
#include "GlobalService.h"
#include "MineModalDialog.h"
#include "Navigator.h"
#include "NotificationDialogs.h"
#include "Overlay.h"
#include "QuickItems.h"
#include "RootViewFixture.h"
#include "ServiceRegistry.h"
#include "SpUtil.h"
#include "TestSupport.h"
#include "ThemeManager.h"

#include <QLoggingCategory>
#include <QQmlAbstractUrlInterceptor>
#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

using TestSupport::await;

namespace {
// The home page inside the real root view.
class HomePageView : public RootViewFixture {
protected:
    QObject* decoration();
};

// Every QML document the engine asks for, in order.
class DocumentLog : public QQmlAbstractUrlInterceptor {
public:
    // The URL goes back unchanged, so recording does not alter what gets loaded. Requests of other
    // types, such as qmldir files and scripts, pass through unrecorded.
    QUrl intercept(const QUrl& url, DataType type) override {
        if (type == QmlFile) documents << url.toString();
        return url;
    }
    QStringList documents;
};

// The engine's requests are recorded from the window's creation on.
class HomePageStart : public RootViewFixture {
protected:
    void SetUp() override {
        // Must come before the base SetUp, or documents requested while it brings up the window
        // would be missing from the log.
        window.engine()->addUrlInterceptor(&log);
        RootViewFixture::SetUp();
    }
    void TearDown() override {
        RootViewFixture::TearDown();
        // The engine keeps a plain pointer to the log, and the log, a member of this class, is
        // destroyed before the inherited window. It therefore has to be taken off here, but only
        // after the base TearDown, which may still use the engine.
        window.engine()->removeUrlInterceptor(&log);
    }
    DocumentLog log;
};
} // namespace

// Start-up pays for the home page only: no other screen, sheet or dialog is compiled, and no
// controls module is loaded, until the user opens something.
TEST_F(HomePageStart, LoadsNothingButTheHomePage) {
    ASSERT_TRUE(TestSupport::waitUntil([this] { return window.window()->isExposed(); }));
    // Proves that the log is working before the loop below relies on what is absent from it: with
    // an empty log every check there would pass.
    EXPECT_TRUE(TestSupport::waitUntil([this] { return log.documents.contains(QStringLiteral("qrc:/Quillnet/ui/home/HomePageView.qml")); }))
        << log.documents.join('\n').toStdString();
    TestSupport::spin(200); // its first frames
    const QStringList elsewhere = {QStringLiteral("/ui/account/"), QStringLiteral("/ui/agreement/"), QStringLiteral("/ui/change_proxy/"),
                                   QStringLiteral("/ui/consent/"), QStringLiteral("/ui/devices/"), QStringLiteral("/ui/help/"),
                                   QStringLiteral("/ui/log/"), QStringLiteral("/ui/login/"), QStringLiteral("/ui/about/"),
                                   QStringLiteral("/ui/region/"), QStringLiteral("/ui/settings/"), QStringLiteral("View.qml"),
                                   QStringLiteral("QtQuick/Controls")};
    for (const QString& document : log.documents) {
        // The home page's own documents must be skipped first, because the patterns are plain
        // substrings: HomePageView.qml contains "View.qml" and would fail. A path such as
        // /ui/about/AboutPageView.qml is not skipped and would fail twice, on "/ui/about/" and on
        // "View.qml".
        if (document.endsWith(QLatin1String("/DialogHost.qml")) || document.contains(QLatin1String("/ui/home/"))) continue;
        for (const QString& part : elsewhere)
            EXPECT_FALSE(document.contains(part)) << document.toStdString() << " was loaded at start";
    }

    ServiceRegistry::find<Navigator>()->push(AboutPage::kPageName);
    EXPECT_TRUE(TestSupport::waitUntil([this] { return item("aboutPage") != nullptr; }));
    EXPECT_TRUE(log.documents.contains(QStringLiteral("qrc:/Quillnet/ui/about/AboutPageView.qml"))) << "the log sees pages once opened";
}

// Start-up warms the text face at the home page's sizes while the page is read: a text at
// another size or weight opens its face while the page is built.
TEST_F(HomePageView, EveryTextOfTheRootViewUsesAFaceStartUpWarms) {
    // Walks the whole item tree with an explicit stack, starting at the window's content item.
    // Hidden items are visited too, so a text that is not showing yet must also use a listed face.
    QList<QQuickItem*> pending = {window.window()->contentItem()};
    int texts = 0;
    while (!pending.isEmpty()) {
        QQuickItem* item = pending.takeLast();
        pending << item->childItems();
        // An empty text has no glyphs to draw, so its font does not matter. Its children were
        // queued already and are still checked.
        if (!item->inherits("QQuickText") || item->property("text").toString().isEmpty()) continue;
        ++texts;
        const QFont font = item->property("font").value<QFont>();
        const AppFonts::Face face{font.pixelSize(), QFont::Weight(font.weight())};
        EXPECT_TRUE(std::find(std::begin(AppFonts::kHomePageFaces), std::end(AppFonts::kHomePageFaces), face) !=
                    std::end(AppFonts::kHomePageFaces))
            << item->property("text").toString().toStdString() << ": " << face.pixelSize << " px, weight " << face.weight;
    }
    // Keeps the test from passing on a walk that found nothing: at least four texts with content
    // are needed.
    EXPECT_GT(texts, 3);
}

// The ornaments (the dark decoration, the globe) come after the home page's first frame; only
// the dark theme has the decoration.
TEST_F(HomePageView, OrnamentsFollowTheFirstFrameAndOnlyTheDarkThemeHasTheDecoration) {
    auto* visibility = ServiceRegistry::find<AppVisibility>();
    ASSERT_TRUE(TestSupport::waitUntil([visibility] { return visibility->homeDrawn(); })) << "the window's first frame counts";
    auto* decoration = item("homeDecoration");
    ASSERT_NE(decoration, nullptr);
    // The property is null until the decoration has been created, and null again once it is
    // unloaded.
    const auto built = [decoration] { return decoration->property("item").value<QObject*>() != nullptr; };
    EXPECT_TRUE(TestSupport::waitUntil(built));

    // As before a window's first frame.
    visibility->track(window.window());
    // Read straight after track(), with no event processing in between, so no new frame can set
    // the flag again before it is checked. The decoration has to be gone just as promptly.
    EXPECT_FALSE(visibility->homeDrawn());
    EXPECT_FALSE(built());
    EXPECT_TRUE(TestSupport::waitUntil([this] { return !item("homeBackgroundPicture")->isVisible(); }));
    visibility->setHomeDrawn();
    // Checked without waiting: the decoration must be created within setHomeDrawn() itself, while
    // the background picture is given time to show.
    EXPECT_TRUE(built());
    EXPECT_TRUE(TestSupport::waitUntil([this] { return item("homeBackgroundPicture")->isVisible(); }));

    // The waits above pass only if the fixture starts in a theme that has the decoration. After
    // the switch the decoration goes, but the background picture stays, so that depends on the
    // drawn frame and not on the dark theme.
    await(theme->setThemeMode(ThemeManager::Light));
    EXPECT_FALSE(decoration->property("active").toBool());
    EXPECT_FALSE(built());
    EXPECT_TRUE(item("smartRouteLabel")->isVisible());
    EXPECT_TRUE(item("homeBackgroundPicture")->isVisible());
}

// The decoration, once the home page has been drawn.
QObject* HomePageView::decoration() {
    QQuickItem* loader = item("homeDecoration");
    // Gives null both when the loader is missing and when the decoration does not appear within
    // the wait limit, so callers must assert on the result before reading from it.
    if (!loader || !TestSupport::waitUntil([loader] { return loader->property("item").value<QObject*>() != nullptr; })) return nullptr;
    return loader->property("item").value<QObject*>();
}

// The decoration moves on the picture clock, which stands still while the window is out of sight.
TEST_F(HomePageView, TheDecorationStandsStillWhileTheWindowIsHidden) {
    // The local variable hides the method of the same name, so the call needs "this->" to compile.
    QObject* decoration = this->decoration();
    ASSERT_NE(decoration, nullptr);
    const auto ambient = [decoration] { return decoration->property("ambient").toDouble(); };
    const double shown = ambient();
    EXPECT_TRUE(TestSupport::waitUntil([&] { return ambient() != shown; })) << "moves while shown";

    window.hideApp();
    EXPECT_FALSE(ServiceRegistry::find<AppVisibility>()->active());
    const double hidden = ambient();
    // Five picture frames are long enough for a running clock to change the value, so exact
    // equality afterwards means that it stood still.
    TestSupport::spin(5 * AppVisibility::kPictureFrameMs);
    EXPECT_EQ(ambient(), hidden);

    window.showApp();
    EXPECT_TRUE(ServiceRegistry::find<AppVisibility>()->active());
    EXPECT_TRUE(TestSupport::waitUntil([&] { return ambient() != hidden; })) << "moves again once shown";
}

// Covered by a page or the account sheet, the home picture cannot be seen: it stands still as
// if the window were hidden, and moves again once the home page is on top.
TEST_F(HomePageView, TheDecorationStandsStillWhileAPageOrTheSheetCoversIt) {
    QObject* decoration = this->decoration();
    ASSERT_NE(decoration, nullptr);
    const auto ambient = [decoration] { return decoration->property("ambient").toDouble(); };
    auto* picture = ServiceRegistry::find<AppVisibility>();
    const auto standsStill = [&] {
        const double before = ambient();
        TestSupport::spin(5 * AppVisibility::kPictureFrameMs);
        return ambient() == before;
    };
    const auto movesAgain = [&] {
        // Takes a fresh starting value at each call, so only movement after the cover has gone
        // counts.
        const double before = ambient();
        return TestSupport::waitUntil([&] { return ambient() != before; });
    };

    ServiceRegistry::find<Navigator>()->push(AboutPage::kPageName);
    // Covering the page clears homeSeen() at the push itself, while active() stays true because
    // the window is still shown. The two are separate reasons for the picture to stand still.
    EXPECT_FALSE(picture->homeSeen());
    EXPECT_TRUE(picture->active());
    EXPECT_TRUE(standsStill()) << "covered by a page";
    ServiceRegistry::find<Navigator>()->pop();
    EXPECT_TRUE(picture->homeSeen());
    EXPECT_TRUE(movesAgain()) << "the page closed";

    MineModalDialog::show();
    EXPECT_FALSE(picture->homeSeen());
    EXPECT_TRUE(standsStill()) << "covered by the account sheet";
    ServiceRegistry::find<MineModalDialog>()->close();
    EXPECT_TRUE(movesAgain()) << "the sheet closed";
}

TEST_F(HomePageView, ShowsSpeedsAndTheAutomaticChoice) {
    EXPECT_EQ(item("uploadSpeed")->property("text").toString(), "0.00 KB/s");
    EXPECT_EQ(item("downloadSpeed")->property("text").toString(), "0.00 KB/s");
    EXPECT_EQ(item("nodeCaption")->property("text").toString(), "自动连接");
    EXPECT_TRUE(item("nodeLan")->isVisible());
    EXPECT_FALSE(item("nodeFlag")->isVisible());
}

TEST_F(HomePageView, ConnectWithNobodySignedInOpensTheSignInPage) {
    click(QStringLiteral("connectButton"));
    // Comparing the whole list also rules out a second toast from the same press.
    EXPECT_EQ(ServiceRegistry::find<Overlay>()->toasts(), QStringList{"请先登录"});
    ASSERT_TRUE(TestSupport::waitUntil([this] { return item("loginPage") != nullptr; }));
    // The page may still be sliding in, and a click aimed at a moving back button could miss it.
    ASSERT_TRUE(stackSettled());
    click(QStringLiteral("loginBack"));
    EXPECT_TRUE(TestSupport::waitUntil([] { return ServiceRegistry::find<Navigator>()->pages().isEmpty(); }));
    EXPECT_EQ(ServiceRegistry::find<GlobalService>()->connectionStatus(), "Stopped");
}

TEST_F(HomePageView, ForcedOfflineNoticeShowsTheMessageUntilAcknowledged) {
    // Only the controller is told; the dialog has to follow from that, so the path between them is
    // tested as well.
    ServiceRegistry::find<AppNotificationController>()->setForceOfflineMessage(QStringLiteral("您的账号已在其他设备登录"));
    ASSERT_TRUE(TestSupport::waitUntil([this] { return item("forceOfflineDialog") != nullptr; }));
    EXPECT_EQ(item("forceOfflineMessage")->property("text").toString(), "您的账号已在其他设备登录");

    // A tap on the dimmed area does nothing.
    QTest::mouseClick(window.window(), Qt::LeftButton, {}, QPoint(10, 700));
    // Gives a wrongly accepted tap time to close the dialog before the open ones are counted.
    TestSupport::spin(100);
    EXPECT_EQ(ServiceRegistry::find<Dialogs>()->openKinds().size(), 1);

    // Waits for the card to finish fading in, so that the press on its button is not made during
    // the entrance.
    ASSERT_TRUE(TestSupport::waitUntil([this] { return item("forceOfflineDialog")->property("card").value<QQuickItem*>()->opacity() > 0.99; }));
    click(QStringLiteral("forceOfflineOk"));
    EXPECT_TRUE(TestSupport::waitUntil([] { return ServiceRegistry::find<Dialogs>()->openKinds().isEmpty(); }));
    // The kind leaves the open list and the item leaves the scene as separate steps, so each has
    // its own wait.
    EXPECT_TRUE(TestSupport::waitUntil([this] { return item("forceOfflineDialog") == nullptr; }));
}

TEST_F(HomePageView, APressDuringTheWelcomeNoticesExitDoesNothing) {
    int downloads = 0;
    Dialogs::setUrlOpener([&](const QUrl&) {
        ++downloads;
        return true;
    });
    WelcomeNotificationDialog::show();
    ASSERT_TRUE(TestSupport::waitUntil([this] { return item("welcomeDialog") != nullptr; }));
    ASSERT_TRUE(TestSupport::waitUntil([this] { return item("welcomeDialog")->property("card").value<QQuickItem*>()->opacity() > 0.99; }));

    // Only this press should act. The next two arrive while the notice is on its way out and its
    // item may still be there to receive them. If the second were accepted, downloads would reach
    // 2 instead of 1.
    click(QStringLiteral("welcomeDownload"));
    click(QStringLiteral("welcomeDownload")); // the second half of a double click
    click(QStringLiteral("welcomeStart"));
    EXPECT_TRUE(TestSupport::waitUntil([] { return ServiceRegistry::find<Dialogs>()->openKinds().isEmpty(); }));
    EXPECT_EQ(downloads, 1);
}
