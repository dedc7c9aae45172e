/*
 * Builds the settings page and the region picker directly and drives them through the calls their
 * views would make. A setter shows its effect at once but reaches the key-value store later, so
 * the tests check getters immediately and poll the store with waitUntil before reading a stored
 * value. Each test gets a new fixture, whose SetUp obtains the store first. Toasts, dialogs and
 * the theme are reached through ServiceRegistry, the same objects the page's actions end up in.
 */
#include "CacheUtils.h"
#include "Dialogs.h"
#include "FunctionSettingPage.h"
#include "Overlay.h"
#include "RegionModal.h"
#include "RegionModalContent.h"
#include "ServiceRegistry.h"
#include "SpUtil.h"
#include "StandInOpener.h"
#include "TestSupport.h"
#include "ThemeManager.h"
#include "Timing.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QUrl>

#include <gtest/gtest.h>

using TestSupport::await;
using TestSupport::waitUntil;

namespace {

class SettingsPage : public ::testing::Test {
protected:
    // The tests use the store through static calls that take no instance, so it is awaited here,
    // before any test body runs.
    void SetUp() override { await(SpUtil::getInstance()); }
    // Records what would be opened instead of starting a file manager.
    void recordOpened(bool accepted = true) {
        Dialogs::setUrlOpener([this, accepted](const QUrl& url) {
            opened << url;
            return accepted;
        });
    }
    static QString dataFolder() { return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation); }

    // Kept in the order of the requests; stays empty unless the test called recordOpened().
    QList<QUrl> opened;
};

} // namespace

TEST_F(SettingsPage, TheStoredRegionIsFoundWhateverItsCase) {
    // A null first member means the key is removed, which differs from storing "". Both show 中国大陆,
    // and so does the unknown code JP: only OTHER, in any letter case, selects the other region.
    const std::pair<const char*, const char*> cases[] = {
        {nullptr, "中国大陆"}, {"CN", "中国大陆"}, {"cn", "中国大陆"}, {"OTHER", "其他地区"},
        {"other", "其他地区"}, {"Other", "其他地区"}, {"JP", "中国大陆"}, {"", "中国大陆"},
    };
    for (const auto& [stored, shown] : cases) {
        if (stored)
            await(SpUtil::setData(QStringLiteral("selected_region"), QString::fromLatin1(stored)));
        else
            await(SpUtil::remove(QStringLiteral("selected_region")));
        FunctionSettingPage page;
        // Called by hand because no QML engine creates the page here. The stored value has to be
        // in place before this point.
        page.componentComplete();
        EXPECT_EQ(page.regionName(), QString::fromUtf8(shown)) << (stored ? stored : "(absent)");
    }
}

// Stored 1 means on and 2 means off. The 0 passed to getData as default therefore marks a key that
// was never written, and such a switch shows as on.
TEST_F(SettingsPage, SwitchesStartOnAndStoreOneOrTwo) {
    {
        FunctionSettingPage page;
        EXPECT_TRUE(page.netProtect());
        EXPECT_TRUE(page.adsProtect());
        page.setNetProtect(false);
        EXPECT_FALSE(page.netProtect()) << "shown at once";
        // This wait also has to finish before the block ends: the next page learns the switch
        // position from the store, not from this object.
        ASSERT_TRUE(waitUntil([] { return SpUtil::getData<int>(QStringLiteral("net_protect"), 0) == 2; }));
        EXPECT_EQ(SpUtil::getData<int>(QStringLiteral("ads_protect"), 0), 0) << "the other switch is untouched";
    }
    {
        FunctionSettingPage reopened;
        EXPECT_FALSE(reopened.netProtect());
        EXPECT_TRUE(reopened.adsProtect());
        reopened.setNetProtect(true);
        reopened.setAdsProtect(false);
        ASSERT_TRUE(waitUntil([] { return SpUtil::getData<int>(QStringLiteral("net_protect"), 0) == 1; }));
        ASSERT_TRUE(waitUntil([] { return SpUtil::getData<int>(QStringLiteral("ads_protect"), 0) == 2; }));
    }
}

TEST_F(SettingsPage, OnlyFollowTheSystemIsEverHighlighted) {
    // Registered before the page is built, and kept so that the page's choice can be checked on
    // the manager itself further down.
    auto* theme = ServiceRegistry::put(new ThemeManager(qApp));
    FunctionSettingPage page;
    QSignalSpy entriesChanged(&page, &FunctionSettingPage::themeEntriesChanged);
    // Reads the entries anew on each call, so the marks belong to the mode in force at that
    // moment.
    const auto highlighted = [&page] {
        QList<bool> marks;
        for (const QVariant& entry : page.themeEntries()) marks << entry.toMap().value(QStringLiteral("highlighted")).toBool();
        return marks;
    };
    QStringList titles;
    for (const QVariant& entry : page.themeEntries()) titles << entry.toMap().value(QStringLiteral("title")).toString();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("跟随系统"), QStringLiteral("浅色模式"), QStringLiteral("深色模式")}));
    EXPECT_EQ(highlighted(), (QList<bool>{false, false, false})) << "dark mode marks nothing";

    page.handlerThemeMode(ThemeManager::System);
    // The default is -1 because 0 is itself a stored mode; a missing key would otherwise pass for
    // System.
    ASSERT_TRUE(waitUntil([] { return SpUtil::getData<int>(QStringLiteral("theme_mode"), -1) == 0; }));
    // At least one signal is required, not an exact number, so repeated notifications do not fail
    // the test.
    EXPECT_GE(entriesChanged.count(), 1);
    EXPECT_EQ(highlighted(), (QList<bool>{true, false, false}));

    // Light is stored as 1 and reaches the manager, yet its own row stays unmarked: the marks go
    // from true, false, false to all false.
    page.handlerThemeMode(ThemeManager::Light);
    ASSERT_TRUE(waitUntil([] { return SpUtil::getData<int>(QStringLiteral("theme_mode"), -1) == 1; }));
    EXPECT_EQ(theme->themeMode(), int(ThemeManager::Light));
    EXPECT_EQ(highlighted(), (QList<bool>{false, false, false}));
}

TEST_F(SettingsPage, TheLogFolderIsTheWorkingFolderOnceItExists) {
    recordOpened();
    // The first call must find no Working folder, so that it falls back to the data folder.
    // Awaiting it before mkpath keeps the two recorded addresses distinct and in order.
    ASSERT_FALSE(QDir(dataFolder()).exists(QStringLiteral("Working")));
    FunctionSettingPage page;
    await(page.openLogDirectory());
    ASSERT_TRUE(QDir().mkpath(QDir(dataFolder()).filePath(QStringLiteral("Working"))));
    await(page.openLogDirectory());
    EXPECT_EQ(opened, (QList<QUrl>{QUrl::fromLocalFile(dataFolder()), QUrl::fromLocalFile(dataFolder() + QStringLiteral("/Working"))}));
    EXPECT_TRUE(ServiceRegistry::find<Overlay>()->toasts().isEmpty());
}

// The desktop's own handler, answering as xdg-open does: what it says is what the user is told.
TEST_F(SettingsPage, TheFolderOpensOrTheHandlersRefusalIsShown) {
    for (const int code : {0, 3}) {
        // The toast list keeps growing over both passes, so only the part after this count belongs
        // to the current one.
        const qsizetype before = ServiceRegistry::find<Overlay>()->toasts().size();
        StandInOpener handler(code);
        FunctionSettingPage page;
        page.handlerOpenLogDirectory();
        page.handlerOpenLogDirectory(); // a second press while the first waits does nothing
        ASSERT_TRUE(waitUntil([&] { return !handler.opened().isEmpty(); }));
        // That a second opening does not happen cannot be waited for as a condition, so a fixed
        // time is given for it, and for a late toast, to appear.
        TestSupport::spin(500);
        EXPECT_EQ(handler.opened(), QStringList{dataFolder()}) << "the path itself, once";
        const QStringList toasts = ServiceRegistry::find<Overlay>()->toasts().mid(before);
        if (code == 0) {
            EXPECT_TRUE(toasts.isEmpty()) << toasts.join(' ').toStdString();
            continue;
        }
        ASSERT_EQ(toasts.size(), 1);
        EXPECT_TRUE(toasts[0].startsWith(QStringLiteral("Failed to open directory: "))) << toasts[0].toStdString();
        EXPECT_TRUE(toasts[0].contains(QDir::toNativeSeparators(dataFolder()))) << toasts[0].toStdString();
        EXPECT_TRUE(toasts[0].contains(QStringLiteral("code 3"))) << toasts[0].toStdString();
    }
}

// The picker marks the tapped row at once and hands the choice over only after its pause,
// then asks to close; the dialog forgets its opener when it closes.
TEST_F(SettingsPage, APickedRegionArrivesAfterThePauseAndBeforeTheClose) {
    QStringList heard;
    // The callback is tied to the returned id; the content below is linked to it only by being
    // given the same id.
    const int id = RegionModal::show([&heard](const RegionModel& region) { heard << region.code; }, RegionModel::china());
    EXPECT_EQ(ServiceRegistry::find<Dialogs>()->propertiesOf(id).value(QStringLiteral("regionCode")), QStringLiteral("CN"));

    RegionModalContent content;
    content.setDialogId(id);
    content.setSelectedCode(QStringLiteral("CN"));
    QStringList order;
    // Notes what had been heard at the moment of the close request. A close that came before the
    // delivery would be recorded as "close:" with nothing after it, instead of "close:OTHER".
    QObject::connect(&content, &RegionModalContent::closeRequested, [&] { order << QStringLiteral("close:") + heard.join(','); });
    QElapsedTimer clock;
    clock.start();
    content.handlerSelect(QStringLiteral("OTHER"));
    content.handlerSelect(QStringLiteral("CN")); // a second tap while the first is under way
    EXPECT_EQ(content.selectedCode(), QStringLiteral("OTHER"));
    EXPECT_TRUE(heard.isEmpty());
    ASSERT_TRUE(waitUntil([&] { return !order.isEmpty(); }));
    // Qt's timers may fire up to 5 % early.
    EXPECT_GE(clock.elapsed(), Timing::scaled(RegionModalContent::kChoicePause) * 95 / 100);
    EXPECT_EQ(order, QStringList{QStringLiteral("close:OTHER")});

    // After the close, a delivery to the same id must be dropped: heard keeps its single OTHER and
    // gains no CN.
    ServiceRegistry::find<Dialogs>()->close(id);
    RegionModal::deliver(id, RegionModel::china());
    EXPECT_EQ(heard, QStringList{QStringLiteral("OTHER")}) << "a closed picker has no opener";
}

TEST_F(SettingsPage, ChoosingTheShownRegionStoresItAgain) {
    FunctionSettingPage page;
    page.componentComplete();
    ASSERT_EQ(page.regionCode(), QStringLiteral("CN"));
    page.onRegionChanged(page.region());
    // The flag is waited for and the region is read straight afterwards, so the region has to be
    // in the store by the time the flag turns.
    ASSERT_TRUE(waitUntil([] { return !CacheUtils::loadIsFirstSelectedRegion(); }));
    // Read by its raw key because an absent region also shows as 中国大陆; the page's own name would
    // not prove that anything was written.
    EXPECT_EQ(SpUtil::getDynamic(QStringLiteral("selected_region")), QVariant(QStringLiteral("CN")));
    page.onRegionChanged(RegionModel::other());
    EXPECT_EQ(page.regionName(), QStringLiteral("其他地区")) << "shown without waiting for the store";
    EXPECT_TRUE(waitUntil([] { return CacheUtils::loadSelectedRegion() == QStringLiteral("OTHER"); }));
}
