/*
 * Checks how a configuration text becomes an ordered, numbered list of nodes. A table of texts
 * goes through the whole digest, and single tests then take the walk, the filter and the lookup
 * tables by themselves. The expected results show three sources tried in turn: the member list of
 * the first selector tagged "select", a pattern search over the raw text when that gives no list,
 * and a fixed list of regions when no usable tag is left. The part of a tag before its dash is the
 * code, which decides both title and place.
 */
#include "ProxyNodeController.h"
#include "RegionTables.h"

#include <gtest/gtest.h>

namespace {

struct DigestCase {
    // Also becomes part of the test's name, so it has to be unique and may hold only ASCII
    // letters, digits and underscores.
    const char* name;
    QString config;
    QStringList sources; // expected node codes, in order
    QStringList titles;  // expected titles, in order (empty: not checked)
};

// The test framework finds this function by argument-dependent lookup. Without it, a failed case
// would be shown as the raw bytes of the struct.
void PrintTo(const DigestCase& c, std::ostream* out) { *out << c.name; }

// The members go in as raw JSON and bring their own quotes, which lets a case pass numbers, null
// or true beside the tags.
QString selectConfig(const QString& members) {
    return QStringLiteral(R"({"log":{},"outbounds":[{"type":"direct","tag":"direct"},)"
                          R"({"type":"selector","tag":"select","outbounds":[%1]}]})")
        .arg(members);
}

std::vector<DigestCase> digestCases() {
    // This list keeps its own order and is not sorted by rank: TW stands first here, although HK
    // has rank 0 and precedes TW wherever tags are sorted.
    const QStringList fallbackCodes = {"TW", "FR", "SG", "AE", "MY", "JP", "VN",
                                       "HK", "US", "CA", "GB", "TR", "NZ", "KR"};
    // Ranked codes come first, by rank, and unranked ones follow by their text: KR leads AA, DE
    // and ZZ. Case counts for codes, so "hk" has no rank and lands behind SG, but not for the
    // "all" tags, which are dropped in any spelling. A text with comments is not valid JSON and
    // reaches the pattern search, which must still keep spaces, slashes and non-ASCII letters in a
    // tag.
    return {
        {"RankedAndUnknown", selectConfig(R"("ALL-auto","HK-auto","JP-auto","US-auto","XX-auto")"),
         {"HK", "US", "JP", "XX"}, {"中国香港", "美国", "日本", "XX"}},
        {"OnlyAllAutoUsesFallbackInItsOrder", selectConfig(R"("ALL-auto")"), fallbackCodes, {}},
        {"SameCodeTwice", selectConfig(R"("HK-auto","HK-01")"), {"HK", "HK"}, {"中国香港", "中国香港"}},
        {"NoDashAndAnyCaseAllDropped", selectConfig(R"("direct","all-auto","All-x","hk-auto","SG-auto")"),
         {"SG", "hk"}, {"新加坡", "hk"}},
        {"DuplicateRanksPutJapanAndSingaporeLast",
         selectConfig(R"("SG-auto","NZ-auto","JP-auto","HK-auto","TW-auto","AE-auto")"),
         {"HK", "TW", "AE", "NZ", "JP", "SG"}, {}},
        {"UnrankedSortByCodeText", selectConfig(R"("ZZ-auto","DE-auto","AA-x","KR-auto")"),
         {"KR", "AA", "DE", "ZZ"}, {"韩国", "AA", "德国", "ZZ"}},
        {"SelectorTaggedProxyComesFirst",
         QStringLiteral(R"({"outbounds":[{"type":"selector","tag":"proxy","outbounds":["US-auto"]},)"
                        R"({"type":"selector","tag":"select","outbounds":["GB-auto","CA-auto"]}]})"),
         {"CA", "GB"}, {"加拿大", "英国"}},
        {"MembersNotAnArrayFallToPattern",
         QStringLiteral(R"({"outbounds":[{"type":"selector","tag":"select","outbounds":"HK-auto"},)"
                        R"({"type":"urltest","tag":"JP-auto","outbounds":["JP-01","JP-02"]}]})"),
         {"JP", "JP"}, {}},
        {"NotJsonAtAll", QStringLiteral("this is not a configuration"), fallbackCodes, {}},
        {"CommentsAndLineBreaksUsePattern",
         QStringLiteral("// served config\n{\"outbounds\": [\n  {\"type\" : \"selector\",\n   \"tag\":\"select\",\n"
                        "   \"outbounds\" :\n [\n \"US-auto\",\n \"KR-auto\"\n ]}]}"),
         {"KR", "US"}, {"韩国", "美国"}},
        {"TagsWithSpacesSlashesAndNonAscii", selectConfig(R"("日本-東京","US-a b/c","HK-auto")"),
         {"HK", "US", "日本"}, {"中国香港", "美国", "日本"}},
        {"PatternKeepsSpacesSlashesAndNonAscii",
         QStringLiteral("/* c */ {\"outbounds\":[{\"type\":\"selector\",\"tag\":\"select\","
                        "\"outbounds\":[\"日本-東京\", \"US-a b/c\"]}]}"),
         {"US", "日本"}, {"美国", "日本"}},
        {"SelectWithoutDashMembersFallsBack", selectConfig(R"("direct","block")"), fallbackCodes, {}},
        {"NonTextMembersIgnored", selectConfig(R"(5,null,true,"VN-auto")"), {"VN"}, {"越南"}},
    };
}

class ProxyDigest : public ::testing::TestWithParam<DigestCase> {};

TEST_P(ProxyDigest, ProducesOrderedNodes) {
    const DigestCase& c = GetParam();
    const QList<ProxyNode> nodes = ProxyNodeController::digest(c.config);
    QStringList sources, titles;
    for (int i = 0; i < nodes.size(); ++i) {
        // Ids count from 1 in the final order. They follow the sorting and say nothing about a
        // node's place in the configuration.
        EXPECT_EQ(nodes[i].id, i + 1);
        sources << nodes[i].source;
        titles << nodes[i].title;
    }
    EXPECT_EQ(sources, c.sources);
    if (!c.titles.isEmpty()) EXPECT_EQ(titles, c.titles);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProxyDigest, ::testing::ValuesIn(digestCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProxyDigestSteps, WalkEndsAtFirstSelectEvenWithoutList) {
    // The first "select" selector has no member list: the walk ends there (it does not go on to
    // the second one), and the pattern then takes the next list in the text.
    const QString config = QStringLiteral(R"({"outbounds":[{"type":"selector","tag":"select"},)"
                                          R"({"type":"urltest","tag":"JP-auto","outbounds":["JP-01"]},)"
                                          R"({"type":"selector","tag":"select","outbounds":["HK-auto"]}]})");
    const QList<Json> values = ProxyNodeController::extractSelectOutbounds(config);
    ASSERT_EQ(values.size(), 1);
    // JP-01 belongs to the first list after the selector without one. HK-auto would mean that the
    // walk had gone on to the second selector.
    EXPECT_EQ(values[0], "JP-01");
}

// A cached text is read back from the disk, where anything may have been put: one nested deep
// enough to overflow the stack when its members are copied digests to the fallback regions.
TEST(ProxyDigestSteps, ACachedTextNestedTooDeepGivesTheFallbackRegions) {
    const int levels = 90'000;
    const QString config = QStringLiteral(R"({"outbounds":[{"type":"selector","tag":"select","outbounds":[)") +
                           QString(levels, QLatin1Char('[')) + QString(levels, QLatin1Char(']')) + QStringLiteral("]}]}");
    // The expected size is read from the table, so a change to the fallback list does not break
    // this test.
    EXPECT_EQ(ProxyNodeController::digest(config).size(), RegionTables::fallbackOutbounds().size());
}

TEST(ProxyDigestSteps, FilterKeepsTagsUnchanged) {
    const QList<Json> values = {Json("US-auto"), Json(""), Json("ALL-auto"), Json("hk-01"), Json("x")};
    // Tags that stay keep their case and their suffix; cutting them down to a code is a later
    // step. The empty text, the "ALL" tag and the one without a dash are dropped.
    EXPECT_EQ(ProxyNodeController::filterRegionOutbounds(values), (QStringList{"US-auto", "hk-01"}));
}

TEST(RegionTablesData, TablesHoldTheirEntries) {
    // Ranks start at 0, and a code without one gives an empty optional, while a name lookup hands
    // an unknown code back as it came. The page rank is an order of its own: US sorts as a ranked
    // code in the digest cases but has no page rank.
    EXPECT_EQ(RegionTables::nameCount(), 58);
    EXPECT_EQ(RegionTables::displayName("AE"), QStringLiteral("迪拜"));
    EXPECT_EQ(RegionTables::displayName("IL"), QStringLiteral("以色列"));
    EXPECT_EQ(RegionTables::displayName("hk"), QStringLiteral("hk")); // case-sensitive
    EXPECT_EQ(RegionTables::rank("JP"), 14);
    EXPECT_EQ(RegionTables::rank("SG"), 15);
    EXPECT_EQ(RegionTables::rank("HK"), 0);
    EXPECT_FALSE(RegionTables::rank("DE").has_value());
    EXPECT_EQ(RegionTables::fallbackOutbounds().size(), 14);
    EXPECT_EQ(RegionTables::pageRank("AU"), 6);
    EXPECT_FALSE(RegionTables::pageRank("US").has_value());
}

} // namespace
