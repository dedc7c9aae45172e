/*
 * Walks from the account menu to the help centre and the about page in a signed-in root view, and
 * checks their texts, the tip dialog and the policy links. The URL opener is replaced before the
 * view exists, so each address handed to it lands in a list that the tests read in order. Each
 * step waits for the animation before it to end, because a click is aimed at where the item is at
 * that moment.
 */
#include "Dialogs.h"
#include "HelperPage.h"
#include "MineModalDialog.h"
#include "Navigator.h"
#include "RootViewFixture.h"
#include "ServiceRegistry.h"

#include <QQuickWindow>

using TestSupport::waitUntil;

namespace {

// The help centre and the about page inside the real root view, reached from the account menu.
class InfoView : public SignedInRootViewFixture {
protected:
    void registerServices() override {
        SignedInRootViewFixture::registerServices();
        Dialogs::setUrlOpener([this](const QUrl& url) {
            opened << url;
            return true;
        });
    }
    // The entry is the suffix of an object name: "help" clicks mineEntry_help. A failed ASSERT
    // here leaves only this helper, and the calling test carries on with its next line.
    void openFromMenu(const char* entry, const char* page) {
        click(QStringLiteral("mineButton"));
        // A value of 1.0 means the sheet has come in fully; clicked earlier, its entries could
        // still be moving.
        ASSERT_TRUE(waitUntil([this] { return item("mineSheet") && item("mineSheet")->property("shown").toDouble() == 1.0; }));
        click(QStringLiteral("mineEntry_") + entry);
        ASSERT_TRUE(waitUntil([&] { return item(page) != nullptr; }));
        ASSERT_TRUE(stackSettled());
    }

    QList<QUrl> opened;
};

} // namespace

TEST_F(InfoView, HelpCentreShowsItsCardsAndTips) {
    openFromMenu("help", "helperPage");
    EXPECT_EQ(text("topBarTitle"), "帮助中心");
    for (const char* card : {"helpWelcome", "helpDevices", "helpProblems", "helpContact", "helpAppInfo"})
        EXPECT_TRUE(shows(card)) << card;
    // The stand-in backend names this build's own version: the download cards stay hidden.
    TestSupport::spin(300);
    // shows() is false for an absent item as well as a hidden one, so either state passes.
    EXPECT_FALSE(shows("helpOffline"));
    EXPECT_FALSE(shows("helpMoreClients"));
    EXPECT_EQ(text("helpVersionValue"), AppSettings::packageInfo().version);
    EXPECT_TRUE(text("helpContactText").contains(AppSettings::supportEmail()));

    click(QStringLiteral("helpSpeed"));
    ASSERT_TRUE(waitUntil([this] { return shows("helpTipConfirm"); }));
    EXPECT_EQ(text("helpTipTitle"), "速度优化建议");
    // The tip's card scales up as it enters, so the button is clicked only at full size.
    ASSERT_TRUE(waitUntil([this] { return item("helpTip")->property("card").value<QQuickItem*>()->scale() == 1.0; }));
    click(QStringLiteral("helpTipConfirm"));
    EXPECT_TRUE(waitUntil([this] { return item("helpTip") == nullptr; }));
    EXPECT_TRUE(ServiceRegistry::find<Dialogs>()->openKinds().isEmpty());

    click(QStringLiteral("helperBack"));
    EXPECT_TRUE(waitUntil([] { return ServiceRegistry::find<Navigator>()->pages().isEmpty(); }));
}

TEST_F(InfoView, AboutPageShowsTheVersionAndOpensThePolicies) {
    openFromMenu("about", "aboutPage");
    const AppSettings::PackageInfo package = AppSettings::packageInfo();
    EXPECT_EQ(text("aboutVersion"), "v" + package.version + "." + package.buildNumber);
    EXPECT_EQ(text("aboutName"), "Quillnet");

    click(QStringLiteral("aboutTerms"));
    ASSERT_TRUE(waitUntil([this] { return opened.size() == 1; }));
    EXPECT_TRUE(opened[0].toString().endsWith("/TermsofServiceCn.html"));
    // The policy's own page closes itself after handing over the address. The about page must be
    // alone on the stack, and the stack at rest, before the second link is clicked.
    ASSERT_TRUE(waitUntil([] { return ServiceRegistry::find<Navigator>()->pages() == QStringList{"AboutPage"}; }));
    ASSERT_TRUE(stackSettled());
    click(QStringLiteral("aboutPrivacy"));
    // The list still holds the terms address, so the privacy policy is the second entry.
    ASSERT_TRUE(waitUntil([this] { return opened.size() == 2; }));
    EXPECT_TRUE(opened[1].toString().endsWith("/PrivacyPolicyCn.html"));
}
