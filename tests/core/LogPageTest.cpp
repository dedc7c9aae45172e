#include "CacheUtils.h"
#include "DevBackend.h"
#include "GlobalService.h"
#include "LogPage.h"
#include "ProxyNodeController.h"
#include "ServiceRegistry.h"
#include "SingBoxServicePc.h"

#include "../integration/SignedInClient.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using TestSupport::await;
using TestSupport::waitUntil;

namespace {

// The log viewer over the real supervisor and the stand-in core, signed in to the stand-in
// backend that serves the configuration.
class LogViewer : public ::testing::Test {
protected:
    void SetUp() override {
        signInToBackend(backend);
        await(CacheUtils::saveSelectedRegion(QStringLiteral("OTHER")));
        global = ServiceRegistry::put(new GlobalService(qApp));
        ServiceRegistry::put(new ProxyNodeController(qApp));
        await(global->listenCoreConnection());
        core = global->coreService();
    }
    void TearDown() override {
        if (core) await(core->stop());
    }
    static QString joined(const LogPage& page) { return page.lines().join(QString()); }

    TestSupport::DevBackend backend;
    GlobalService* global = nullptr;
    CoreService* core = nullptr;
};

} // namespace

TEST_F(LogViewer, OpenedWhileStoppedItFillsOnceTheCoreStarts) {
    ASSERT_NE(core, nullptr);
    LogPage page;
    page.componentComplete();
    TestSupport::spin(100);
    EXPECT_EQ(page.count(), 0);

    ASSERT_TRUE(await(core->start()));
    EXPECT_TRUE(waitUntil([&] { return joined(page).contains(QStringLiteral("core started")); })) << joined(page).toStdString();
}

TEST_F(LogViewer, TheCoresNextChunkPushesOutTheOldestOfAThousand) {
    LogPage page;
    page.componentComplete();
    QStringList earlier;
    for (int i = 0; i < LogPage::kMaxLines; ++i) earlier << QStringLiteral("earlier %1\n").arg(i);
    page.append(earlier);
    ASSERT_EQ(page.count(), LogPage::kMaxLines);

    ASSERT_TRUE(await(core->start()));
    ASSERT_TRUE(waitUntil([&] { return page.lines().constLast().startsWith(QStringLiteral("earlier")) == false; }));
    const QStringList lines = page.lines();
    EXPECT_EQ(lines.size(), LogPage::kMaxLines);
    const qsizetype fromCore = lines.size() - lines.indexOf(QStringLiteral("earlier 999\n")) - 1;
    EXPECT_EQ(lines.first(), QStringLiteral("earlier %1\n").arg(fromCore)) << "exactly the oldest went";
}

// More than a page can hold in one batch: only the newest stay.
TEST(LogLines, ABatchLargerThanTheListKeepsItsNewest) {
    LogPage page;
    QStringList batch;
    for (int i = 0; i < LogPage::kMaxLines + 500; ++i) batch << QString::number(i);
    page.append({QStringLiteral("old")});
    page.append(batch);
    EXPECT_EQ(page.count(), LogPage::kMaxLines);
    EXPECT_EQ(page.lines().first(), QStringLiteral("500"));
    EXPECT_EQ(page.lines().constLast(), QString::number(LogPage::kMaxLines + 499));
}

// The list shows the start of a long entry and how much was left out, never half a character.
TEST(LogLines, AnEntryIsShownUpToItsFirstCharactersWithTheCountLeftOut) {
    const qsizetype shown = LogLinesModel::kShownChars;
    const QString emoji = QStringLiteral("😀"); // two UTF-16 units
    const struct {
        QString entry;
        QString expected;
    } cases[] = {
        {QString(shown, QLatin1Char('a')), QString(shown, QLatin1Char('a'))},
        {QString(shown + 1, QLatin1Char('a')), QString(shown, QLatin1Char('a')) + QStringLiteral("…（省略 1 个字符）")},
        {QString(shown - 1, QLatin1Char('a')) + emoji + QStringLiteral("bc"), QString(shown - 1, QLatin1Char('a')) + QStringLiteral("…（省略 4 个字符）")},
        {QString(2 << 20, QLatin1Char('a')), QString(shown, QLatin1Char('a')) + QStringLiteral("…（省略 %1 个字符）").arg((2 << 20) - shown)},
    };
    for (const auto& c : cases) EXPECT_EQ(LogLinesModel::shown(c.entry), c.expected) << c.entry.size();
}

// Entries as long as a core can write: past the character bound the oldest go early, and the
// newest entry stays however long it is.
TEST(LogLines, LongEntriesPushOutOldOnesPastTheCharacterBound) {
    LogPage page;
    const qsizetype quarter = LogPage::kMaxChars / 4;
    for (int i = 0; i < 6; ++i) page.append({QString(quarter, QLatin1Char('a' + i))});
    EXPECT_EQ(page.count(), 4);
    EXPECT_EQ(page.lines().first().at(0), QLatin1Char('c'));
    page.append({QStringLiteral("short"), QString(LogPage::kMaxChars + 1, QLatin1Char('z'))});
    ASSERT_EQ(page.count(), 1);
    EXPECT_EQ(page.lines().first().size(), LogPage::kMaxChars + 1);
}
