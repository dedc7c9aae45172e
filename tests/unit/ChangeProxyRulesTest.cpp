/*
 * Checks the node list a user picks from and the queue that decides whose switch goes ahead. Nodes
 * are filtered and ordered, their titles collected by code, and their delay figures turned into
 * bars, tone, badge and load text; the row model then joins these into headings and nodes. Figures
 * are looked up by a tag made of the node's code and "-auto", which ties the delay store, the
 * fastest-node choice and the current selection together. The queue test runs three overlapping
 * coroutines against the one queue held by the service registry.
 */
#include "ChangeProxyRows.h"
#include "ChangeProxyRules.h"
#include "CoreSwitchQueue.h"
#include "NodeDelays.h"
#include "ServiceRegistry.h"
#include "TestSupport.h"

#include <QSignalSpy>

#include <QCoroTimer>

#include <gtest/gtest.h>

using namespace ChangeProxyRules;

namespace {

// Ids count up from 1 in list order and each title is the code plus "-name", so a test has to
// spell out only the codes.
QList<ProxyNode> nodesOf(const QStringList& codes) {
    QList<ProxyNode> nodes;
    int id = 0;
    for (const QString& code : codes) nodes.append({++id, code + QStringLiteral("-name"), code});
    return nodes;
}

// Reduces nodes to their codes, so an expected order can be written as a plain list.
QStringList codesOf(const QList<ProxyNode>& nodes) {
    QStringList codes;
    for (const ProxyNode& n : nodes) codes << n.source;
    return codes;
}

} // namespace

TEST(ChangeProxyRules, DisplayOrderUsesThePageTableAndDropsMainland) {
    struct Case {
        QStringList in;
        QStringList out;
    };
    const Case cases[] = {
        // JP is ranked by the page table, US and XX are not and compare by code.
        {{"HK", "US", "JP", "XX"}, {"HK", "JP", "US", "XX"}},
        // The page table puts SG and JP early, unlike the region rank that puts them last.
        {{"US", "JP", "SG", "HK"}, {"HK", "SG", "JP", "US"}},
        {{"CN", "AU", "KR", "CN", "AE"}, {"KR", "AU", "AE"}},
        // Same code twice: both stay, in their order.
        {{"hk", "HK", "HK"}, {"HK", "HK", "hk"}},
        {{}, {}},
    };
    // Codes alone cannot tell two equal entries apart, so the order among duplicates is checked by
    // title further down.
    for (const Case& c : cases) EXPECT_EQ(codesOf(displayOrder(nodesOf(c.in))), c.out) << c.in.join(',').toStdString();

    // The two HK nodes are apart in the input and adjacent in the result, with HK-a still first.
    // An ordering that did not keep equal entries in place could swap them.
    const QList<ProxyNode> twoHK = displayOrder({{1, "HK-a", "HK"}, {2, "JP", "JP"}, {3, "HK-b", "HK"}});
    EXPECT_EQ(twoHK[0].title, "HK-a");
    EXPECT_EQ(twoHK[1].title, "HK-b");
}

// The first title stored for a code wins, both within one call ("other" for JP is ignored) and
// across calls ("香港 new" for HK is ignored). New codes go to the end, so US comes third.
TEST(ChangeProxyRules, TitleMapKeepsItsFirstEntriesAndOrder) {
    TitleMap titles;
    addTitles(titles, {{1, "日本", "JP"}, {2, "中国香港", "HK"}, {3, "other", "JP"}});
    addTitles(titles, {{1, "香港 new", "HK"}, {2, "美国", "US"}});
    const TitleMap expected{{"JP", "日本"}, {"HK", "中国香港"}, {"US", "美国"}};
    EXPECT_EQ(titles, expected);
}

// The rows sit on both sides of each limit. Bars drop from 3 to 2 at 100 and to 1 at 300; the tone
// turns from Good to Fair at 150 and to Poor at 450. The load is 20 plus the remainder of the
// delay divided by 50: 58 gives 28, 299 gives 69 and 6001 gives 21. For -1 the remainder counts as
// 49, hence 69. Selection changes the badge alone, replacing FAST or the empty one.
TEST(ChangeProxyRules, NodeLookFollowsTheDelayFigure) {
    struct Case {
        int latency;
        bool selected;
        int bars;
        Tone tone;
        const char* badge;
        const char* load;
    };
    const Case cases[] = {
        {58, false, 3, Tone::Good, "FAST", "Load: 28%"},
        {99, false, 3, Tone::Good, "FAST", "Load: 69%"},
        {100, false, 2, Tone::Good, "", "Load: 20%"},
        {149, false, 2, Tone::Good, "", "Load: 69%"},
        {150, false, 2, Tone::Fair, "", "Load: 20%"},
        {299, false, 2, Tone::Fair, "", "Load: 69%"},
        {300, false, 1, Tone::Fair, "", "Load: 20%"},
        {449, false, 1, Tone::Fair, "", "Load: 69%"},
        {450, false, 1, Tone::Poor, "", "Load: 20%"},
        {6001, false, 1, Tone::Poor, "", "Load: 21%"},
        {58, true, 3, Tone::Good, "CONNECTED", "Load: 28%"},
        {450, true, 1, Tone::Poor, "CONNECTED", "Load: 20%"},
        {-1, false, 3, Tone::Good, "FAST", "Load: 69%"}, // the remainder is never negative
    };
    for (const Case& c : cases) {
        const NodeLook l = look(c.latency, c.selected);
        SCOPED_TRACE(c.latency);
        EXPECT_EQ(l.bars, c.bars);
        EXPECT_EQ(l.tone, c.tone);
        EXPECT_EQ(l.badge, QString::fromLatin1(c.badge));
        EXPECT_EQ(l.loadText, QString::fromLatin1(c.load));
        EXPECT_EQ(l.latencyText, QString::number(c.latency) + " ms");
    }
    // A missing figure and a zero both show as 58, so an unmeasured node looks like a fast one.
    EXPECT_EQ(shownLatency(std::nullopt), 58);
    EXPECT_EQ(shownLatency(0), 58);
    EXPECT_EQ(shownLatency(7), 7);
}

// On a tie the order of the nodes decides, not that of the figures, which sit in an unordered
// hash: TW and US both have 30, and TW is listed first.
TEST(ChangeProxyRules, FastestNodeIsTheFirstLowestFigureAboveZero) {
    const QList<ProxyNode> nodes = nodesOf({"HK", "SG", "JP", "TW", "US"});
    struct Case {
        const char* name;
        QHash<QString, int> figures;
        const char* expected; // "" for none
    };
    const Case cases[] = {
        {"lowest wins", {{"HK-auto", 85}, {"SG-auto", 60}, {"JP-auto", 45}}, "JP"},
        {"a tie goes to the earlier", {{"HK-auto", 85}, {"TW-auto", 30}, {"US-auto", 30}}, "TW"},
        {"zero and negative do not count", {{"HK-auto", 0}, {"SG-auto", -5}, {"US-auto", 120}}, "US"},
        {"no figures at all", {}, ""},
        {"only unusable figures", {{"HK-auto", 0}}, ""},
        {"a figure of 99999 is as good as none", {{"HK-auto", 99999}}, ""},
        {"a large figure still counts", {{"SG-auto", 6001}}, "SG"},
    };
    for (const Case& c : cases) {
        // The lookup answers nullopt for an unknown tag, since value() alone would return 0 and
        // blur the difference between no figure and a zero one.
        const auto best = fastestNode(nodes, [&](const QString& tag) -> std::optional<int> {
            if (!c.figures.contains(tag)) return std::nullopt;
            return c.figures.value(tag);
        });
        EXPECT_EQ(best ? best->source : QString(), QString::fromLatin1(c.expected)) << c.name;
    }
}

// With these titles and nodes there are six rows: row 1 is the first HK node and row 4 the JP
// node. The indexes below rely on that layout.
TEST(ChangeProxyRows, SectionsFollowTheTitleMapAndRefreshWithTheFigures) {
    NodeDelays delays;
    ChangeProxyRows rows;
    rows.setDelays(&delays);
    const TitleMap titles{{"HK", "中国香港"}, {"JP", "日本"}, {"GB", "英国"}};
    // GB is in the map from an earlier load but no longer listed: its heading stays, alone.
    rows.setContent(titles, {{1, "中国香港", "HK"}, {2, "中国香港", "HK"}, {3, "日本", "JP"}});
    rows.setCurrentTag("JP-auto");

    QStringList shape;
    for (int i = 0; i < rows.rowCount(); ++i) {
        const QModelIndex index = rows.index(i);
        shape << rows.data(index, ChangeProxyRows::KindRole).toString() + ":" + rows.data(index, ChangeProxyRows::CodeRole).toString();
    }
    EXPECT_EQ(shape, QStringList({"heading:HK", "node:HK", "node:HK", "heading:JP", "node:JP", "heading:GB"}));

    const QModelIndex jp = rows.index(4);
    EXPECT_TRUE(rows.data(jp, ChangeProxyRows::SelectedRole).toBool());
    EXPECT_EQ(rows.data(jp, ChangeProxyRows::BadgeRole).toString(), "CONNECTED");
    // No figure has been set yet, so the placeholder of 58 is shown.
    EXPECT_EQ(rows.data(jp, ChangeProxyRows::LatencyTextRole).toString(), "58 ms");
    EXPECT_FALSE(rows.data(rows.index(1), ChangeProxyRows::SelectedRole).toBool());

    // The spies are created after the content and the tag are set, so they count only what the
    // later changes emit.
    QSignalSpy redraws(&rows, &QAbstractItemModel::dataChanged);
    QSignalSpy resets(&rows, &QAbstractItemModel::modelReset);
    // Two figures change in one call, and a single dataChanged is expected for both. A model reset
    // would make an attached view drop its scroll position and selection.
    delays.setAll({{"HK-auto", 460}, {"JP-auto", 0}});
    EXPECT_EQ(redraws.count(), 1);
    EXPECT_EQ(resets.count(), 0) << "figures redraw the rows in place";
    const QModelIndex hk = rows.index(1);
    EXPECT_EQ(rows.data(hk, ChangeProxyRows::LatencyRole).toInt(), 460);
    EXPECT_EQ(rows.data(hk, ChangeProxyRows::BarsRole).toInt(), 1);
    EXPECT_EQ(rows.data(hk, ChangeProxyRows::ToneRole).toInt(), int(Tone::Poor));
    EXPECT_EQ(rows.data(hk, ChangeProxyRows::BadgeRole).toString(), "");
    EXPECT_EQ(rows.data(jp, ChangeProxyRows::LatencyRole).toInt(), 58) << "a zero figure shows as 58";

    rows.setCurrentTag("HK-auto");
    // The spy's count is cumulative: one signal from the figures and one from the new tag.
    EXPECT_EQ(redraws.count(), 2);
    EXPECT_EQ(rows.data(hk, ChangeProxyRows::BadgeRole).toString(), "CONNECTED");
    // With the selection gone, JP falls back to the badge for its shown 58, which is below 100.
    EXPECT_EQ(rows.data(jp, ChangeProxyRows::BadgeRole).toString(), "FAST");
}

namespace {
// One request's life: wait for the turn, work, hand the turn on. The name is taken by value
// because the coroutine outlives the call that started it, and a reference to the caller's
// temporary string would dangle after the first suspension.
QCoro::Task<> takeTurn(quint64 ticket, QStringList* log, QString name, int workMs) {
    auto& queue = *ServiceRegistry::find<CoreSwitchQueue>();
    // False means a newer request has replaced this one. It never held the turn, so it leaves
    // without calling release, which would give away a turn belonging to another.
    if (!co_await queue.acquire(ticket)) {
        *log << name + " superseded";
        co_return;
    }
    *log << name + " runs";
    co_await QCoro::sleepFor(std::chrono::milliseconds(workMs));
    *log << name + " done";
    // Needed on the path that got the turn: the next waiter cannot go on before it.
    queue.release();
}
} // namespace

// The first request finds the queue free and runs for 50 ms. The other two arrive meanwhile and
// wait; when the first releases, only the newest goes on and the middle one is told that it was
// superseded.
TEST(CoreSwitchQueue, TheNewestWaitingRequestTakesTheTurn) {
    auto& queue = *ServiceRegistry::find<CoreSwitchQueue>();
    QStringList log;
    // A QCoro task starts running when it is called, so the tickets are drawn and the requests
    // begin in the order a, b, c.
    auto first = takeTurn(queue.enqueue(), &log, "a", 50);
    auto second = takeTurn(queue.enqueue(), &log, "b", 10);
    auto third = takeTurn(queue.enqueue(), &log, "c", 10);
    // "a" had the turn before the others came: superseded, but never interrupted.
    TestSupport::await(std::move(third));
    // The tasks are already under way, so the order of awaiting does not shape the log. All of
    // them must have ended before log, to which they hold a pointer, goes out of scope.
    TestSupport::await(std::move(second));
    TestSupport::await(std::move(first));
    EXPECT_EQ(log, QStringList({"a runs", "a done", "b superseded", "c runs", "c done"}));
    EXPECT_FALSE(queue.busy());
}
