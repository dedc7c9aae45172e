/*
 * Works the settings page, the region picker, the theme menu and the log page through the real
 * root view. A test pushes or clicks its way to a page, waits for its item and then for the page
 * stack to settle, and only then goes on. Results are read back from item properties, stored
 * values and the clipboard. Where an effect may come later than the click, the check polls with
 * waitUntil; where nothing must happen, it spins for a while and looks afterwards.
 */
#include "ColorUtils.h"
#include "Dialogs.h"
#include "LogPage.h"
#include "MineModalDialog.h"
#include "Navigator.h"
#include "RegionModal.h"
#include "RootViewFixture.h"
#include "ServiceRegistry.h"
#include "SpUtil.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQuickWindow>

using TestSupport::await;
using TestSupport::waitUntil;

namespace {

// The settings page and what it leads to, in the real root view, signed in to the stand-in
// backend (the device list needs it).
class SettingsView : public SignedInRootViewFixture {
protected:
    void openSettings() {
        ServiceRegistry::find<Navigator>()->push(QStringLiteral("FunctionSettingPage"));
        ASSERT_TRUE(waitUntil([this] { return item("settingPage") != nullptr; }));
        ASSERT_TRUE(stackSettled());
    }
    void back(const QString& button) {
        // The depth is read before the click, so the wait needs exactly one page to go: from 3
        // pages to 2, say. A click that popped two pages would fail it.
        const qsizetype depth = ServiceRegistry::find<Navigator>()->pages().size();
        click(button);
        ASSERT_TRUE(waitUntil([depth] { return ServiceRegistry::find<Navigator>()->pages().size() == depth - 1; }));
        ASSERT_TRUE(stackSettled());
    }
    bool switchOn(const QString& name) { return item(name)->property("checked").toBool(); }
    bool regionModalOpen() { return ServiceRegistry::find<Dialogs>()->openKinds().contains(RegionModal::kKind); }
    void openRegionModal() {
        click(QStringLiteral("regionButton"));
        ASSERT_TRUE(waitUntil([this] { return item("regionModal") != nullptr; }));
        // The item can exist before its rows are in place, so callers get to click a row only once
        // rowsIn has reached 1.
        ASSERT_TRUE(waitUntil([this] { return item("regionModal")->property("rowsIn").toDouble() == 1.0; }));
    }
    LogPage* logPage() { return item("logPage")->findChild<LogPage*>(); }
};

} // namespace

TEST_F(SettingsView, TheAccountMenuLeadsHereAndTheFirstCardLeadsOn) {
    MineModalDialog::show();
    // Polling can start before the sheet exists, hence the null test before its property is read.
    ASSERT_TRUE(waitUntil([this] { return item("mineSheet") && item("mineSheet")->property("shown").toDouble() == 1.0; }));
    click(QStringLiteral("mineEntry_setting"));
    ASSERT_TRUE(waitUntil([this] { return item("settingPage") != nullptr; }));
    ASSERT_TRUE(stackSettled());
    EXPECT_EQ(text("topBarTitle"), "高级设定");

    click(QStringLiteral("settingDevices"));
    ASSERT_TRUE(waitUntil([this] { return shows("deviceRow_0"); }));
    ASSERT_TRUE(stackSettled());
    back(QStringLiteral("topBarBack"));

    click(QStringLiteral("settingLogs"));
    ASSERT_TRUE(waitUntil([this] { return item("logPage") != nullptr; }));
    ASSERT_TRUE(stackSettled());
    back(QStringLiteral("logBack"));
    back(QStringLiteral("settingBack"));
    EXPECT_TRUE(ServiceRegistry::find<MineModalDialog>()->isOpen()) << "the menu is still under its pages";
}

TEST_F(SettingsView, AFreshStoreShowsBothSwitchesOnAndASwitchedOffOneStaysOff) {
    openSettings();
    EXPECT_EQ(text("regionButtonName"), "中国大陆");
    EXPECT_EQ(text("regionButtonIcon"), "location_on");
    EXPECT_TRUE(switchOn("netProtectSwitch"));
    EXPECT_TRUE(switchOn("adsProtectSwitch"));

    click(QStringLiteral("netProtectSwitch"));
    EXPECT_FALSE(switchOn("netProtectSwitch"));
    // Off is stored as 2. The default of 0 stands for a missing key, so only a real write can end
    // the wait.
    ASSERT_TRUE(waitUntil([] { return SpUtil::getData<int>(QStringLiteral("net_protect"), 0) == 2; }));
    back(QStringLiteral("settingBack"));

    openSettings();
    EXPECT_FALSE(switchOn("netProtectSwitch"));
    EXPECT_TRUE(switchOn("adsProtectSwitch"));
}

TEST_F(SettingsView, DarkModeFromTheMenuSwitchesTheWholeWindow) {
    // A fixed start in light mode makes the colour change below come from the click, whatever the
    // system theme is.
    await(theme->setThemeMode(ThemeManager::Light));
    openSettings();
    const auto pageColour = [this] { return item("settingPage")->property("color").value<QColor>(); };
    EXPECT_EQ(pageColour(), QColor(0xF6, 0xF8, 0xFA));
    EXPECT_FALSE(item("homeDecoration")->property("active").toBool());

    click(QStringLiteral("themeButton"));
    ASSERT_TRUE(waitUntil([this] { return shows("themeEntry_2"); }));
    EXPECT_EQ(text("themeEntryTitle_0"), "跟随系统");
    EXPECT_EQ(text("themeEntryTitle_2"), "深色模式");
    click(QStringLiteral("themeEntry_2"));
    // Entry 2 is stored as mode 2; the default of -1 cannot end the wait, so the value must have
    // been written.
    ASSERT_TRUE(waitUntil([] { return SpUtil::getData<int>(QStringLiteral("theme_mode"), -1) == 2; }));
    EXPECT_TRUE(theme->isDarkMode());
    EXPECT_EQ(pageColour(), QColor(0x0A, 0x0E, 0x1A));
    EXPECT_TRUE(item("homeDecoration")->property("active").toBool()) << "the home page under it follows too";
}

TEST_F(SettingsView, ThePickerClosesOnlyByItsButtonOrAChoiceAndStoresOnlyChoices) {
    openSettings();
    openRegionModal();
    EXPECT_TRUE(shows("regionCheck_CN"));
    EXPECT_FALSE(shows("regionCheck_OTHER"));
    EXPECT_EQ(text("regionRowName_OTHER"), "其他地区");

    QTest::mouseClick(window.window(), Qt::LeftButton, {}, QPoint(20, 20)); // the dimmed background
    // Nothing can be waited for when nothing should happen, so a wrong close gets some time to
    // show itself.
    TestSupport::spin(100);
    EXPECT_TRUE(regionModalOpen());
    click(QStringLiteral("regionModalClose"));
    ASSERT_TRUE(waitUntil([this] { return !regionModalOpen() && item("regionModal") == nullptr; }));
    EXPECT_FALSE(SpUtil::getDynamic(QStringLiteral("selected_region")).isValid()) << "closing stores nothing";

    // The region already selected is still handed back, and stored.
    openRegionModal();
    click(QStringLiteral("regionRow_CN"));
    ASSERT_TRUE(waitUntil([this] { return !regionModalOpen(); }));
    EXPECT_TRUE(waitUntil([] { return SpUtil::getDynamic(QStringLiteral("selected_region")) == QVariant(QStringLiteral("CN")); }));
    // The default is true, so false can only come from a stored value.
    EXPECT_FALSE(SpUtil::getData<bool>(QStringLiteral("first_selected_region"), true));

    openRegionModal();
    click(QStringLiteral("regionRow_OTHER"));
    // Looked at before the wait below, while the picker is still up; once its item is gone the
    // mark can no longer be seen.
    EXPECT_TRUE(shows("regionCheck_OTHER")) << "marked at once";
    ASSERT_TRUE(waitUntil([this] { return !regionModalOpen() && item("regionModal") == nullptr; }));
    EXPECT_EQ(text("regionButtonName"), "其他地区");
    EXPECT_EQ(text("regionButtonIcon"), "public");
    EXPECT_TRUE(waitUntil([] { return SpUtil::getDynamic(QStringLiteral("selected_region")) == QVariant(QStringLiteral("OTHER")); }));
}

TEST_F(SettingsView, LogViewerFollowsTheEndOnlyWhileAskedAndCopiesOnlyWhatItHas) {
    ServiceRegistry::find<Navigator>()->push(LogPage::kPageName);
    ASSERT_TRUE(waitUntil([this] { return item("logPage") != nullptr; }));
    ASSERT_TRUE(stackSettled());
    LogPage* page = logPage();
    ASSERT_NE(page, nullptr);
    QQuickItem* list = item("logList");
    // At the end of a list that has scrolled, and done gliding there.
    const auto atEnd = [list] {
        // A list short enough to fit its view is at its end with contentY 0, so a positive
        // contentY is asked for too.
        return list->property("contentY").toDouble() > 0 && list->property("atYEnd").toBool() &&
               !list->findChild<QObject*>(QStringLiteral("logGlide"))->property("running").toBool();
    };

    // A marker in the clipboard: copying an empty log must leave it in place and raise no notice.
    QGuiApplication::clipboard()->setText(QStringLiteral("left by the user"));
    click(QStringLiteral("logCopy"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("left by the user"));
    EXPECT_FALSE(page->noticeShown());

    QStringList batch;
    // Numbers are padded to four digits, so 7 gives INFO[0007].
    for (int i = 0; i < 200; ++i) batch << QStringLiteral("INFO[%1] line").arg(i, 4, 10, QLatin1Char('0'));
    page->append(batch);
    EXPECT_TRUE(waitUntil([&] { return atEnd(); })) << "follows the end";

    click(QStringLiteral("logAutoScroll"));
    EXPECT_FALSE(page->autoScroll());
    list->setProperty("contentY", 400);
    page->append({QStringLiteral("one more")});
    TestSupport::spin(300);
    EXPECT_EQ(list->property("contentY").toDouble(), 400.0) << "the view stays where the user left it";

    click(QStringLiteral("logAutoScroll"));
    EXPECT_FALSE(atEnd()) << "turning it on moves nothing by itself";
    // The next entry, not the switch, brings the view back to the end.
    page->append({QStringLiteral("and another")});
    EXPECT_TRUE(waitUntil([&] { return atEnd(); }));

    click(QStringLiteral("logCopy"));
    const QString copied = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(copied.startsWith(QStringLiteral("INFO[0000] line\nINFO[0001] line\n"))) << "one line feed between entries";
    EXPECT_TRUE(copied.endsWith(QStringLiteral("INFO[0199] line\none more\nand another")));
    EXPECT_TRUE(shows("logNotice"));
    EXPECT_TRUE(waitUntil([&] { return !page->noticeShown(); }));

    click(QStringLiteral("logClear"));
    EXPECT_EQ(page->count(), 0);
}

TEST_F(SettingsView, LogViewerShowsTheStartOfAHugeEntryAndCopiesItWhole) {
    ServiceRegistry::find<Navigator>()->push(LogPage::kPageName);
    ASSERT_TRUE(waitUntil([this] { return item("logPage") != nullptr; }));
    ASSERT_TRUE(stackSettled());
    LogPage* page = logPage();
    const QString huge = QStringLiteral("INFO[0001] ") + QString(2 * 1024 * 1024, QLatin1Char('x'));
    QStringList batch;
    for (int i = 0; i < 50; ++i) batch << QStringLiteral("INFO[0002] after %1").arg(i);
    page->append({huge});
    page->append(batch);

    // The huge entry is row 0, so the 50 of the batch are rows 1 to 50 and the last one, "after
    // 49", is row 50.
    ASSERT_TRUE(waitUntil([this] { return item("logEntry_50") != nullptr; })) << "the batch after it is laid out";
    QQuickItem* first = item("logEntry_0");
    ASSERT_NE(first, nullptr);
    const QString shown = first->property("text").toString();
    // The row holds the first kShownChars characters and a note with the number left out. The
    // entry has 11 + 2,097,152 = 2,097,163 characters, so with a limit of 1,000 the note would say
    // 2,096,163.
    EXPECT_EQ(shown, huge.left(LogLinesModel::kShownChars) + QStringLiteral("…（省略 %1 个字符）").arg(huge.size() - LogLinesModel::kShownChars));
    EXPECT_EQ(item("logEntry_50")->property("text").toString(), QStringLiteral("INFO[0002] after 49"));

    click(QStringLiteral("logCopy"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), huge + QLatin1Char('\n') + batch.join(QLatin1Char('\n'))) << "copied whole";
}

// The reader's place holds while a full list drops its oldest entries above it.
TEST_F(SettingsView, LogViewerHoldsItsPlaceWhenAFullListDropsOldEntries) {
    ServiceRegistry::find<Navigator>()->push(LogPage::kPageName);
    ASSERT_TRUE(waitUntil([this] { return item("logPage") != nullptr; }));
    ASSERT_TRUE(stackSettled());
    LogPage* page = logPage();
    QQuickItem* list = item("logList");
    // Following is on to begin with, so one click turns it off; otherwise the appends below would
    // pull the view to the end.
    click(QStringLiteral("logAutoScroll"));
    ASSERT_FALSE(page->autoScroll());
    // Entry i carries i % 7 * 30 dashes: entry 8 gets 30, entry 13 gets 180 and entry 14 none.
    // With uneven heights, the place cannot be held by multiplying the dropped rows by one fixed
    // height.
    const auto entries = [](int from, int count) {
        QStringList batch;
        // Entries of different heights, as a core's are.
        for (int i = from; i < from + count; ++i) batch << QStringLiteral("INFO[0001] entry %1").arg(i) + QString(i % 7 * 30, QLatin1Char('-'));
        return batch;
    };
    // Fills the list exactly to its limit, so that each entry added from here on pushes out the
    // oldest.
    page->append(entries(0, LogPage::kMaxLines));
    ASSERT_EQ(page->count(), LogPage::kMaxLines);
    QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, 500), Q_ARG(int, 1 /* ListView.Beginning */));
    list->setProperty("contentY", list->property("contentY").toDouble() + 5); // a little way into the entry
    ASSERT_TRUE(waitUntil([this] { return item("logEntry_500") != nullptr; }));
    // Measured against the list's own frame, not its content, so this is where the reader sees the
    // entry, whatever contentY has become.
    const auto placeOf = [&](const QString& name) { return item(name)->mapToItem(list, QPointF(0, 0)).y(); };
    const qreal before = placeOf(QStringLiteral("logEntry_500"));
    const QString readText = item("logEntry_500")->property("text").toString();

    for (int round = 0; round < 3; ++round) {
        // Round 0 starts at kMaxLines and round 1 at kMaxLines + 20, so the numbering runs on. The
        // list drops 20 entries a round, and the spin gives it time to lay out one drop before the
        // next.
        page->append(entries(LogPage::kMaxLines + 20 * round, 20));
        TestSupport::spin(100);
    }
    ASSERT_EQ(page->count(), LogPage::kMaxLines);
    // Three rounds of 20 drop entries 0 to 59, so row 500 has become row 440. The text carries the
    // entry's number and so proves it is the same one.
    ASSERT_TRUE(waitUntil([this] { return item("logEntry_440") != nullptr; }));
    EXPECT_EQ(item("logEntry_440")->property("text").toString(), readText) << "the same entry, 60 dropped above it";
    EXPECT_NEAR(placeOf(QStringLiteral("logEntry_440")), before, 1.0) << "and in the same place";
}
