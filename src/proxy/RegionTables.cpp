/*
 * Holds the fixed region tables and the lookups over them: names, sort ranks, the fallback
 * outbounds and the node page's order. Tables are function-local statics, built on first use and
 * only read afterwards, which lets digests on pool threads share them. A tag is first cut to its
 * code by codeOf, and that code is then the key for displayName, rank and pageRank. Matching is
 * exact, so "hk" finds nothing where "HK" does.
 */
#include "RegionTables.h"

#include <QHash>

namespace {

// Codes found here need not have a rank: "DE" has a name but is absent from rankOrder, so it sorts
// behind the ranked regions. "ALL" is an entry too and is included in nameCount.
const QHash<QString, QString>& names() {
    static const QHash<QString, QString> table = {
        {QStringLiteral("ALL"), QStringLiteral("全部")},     {QStringLiteral("CN"), QStringLiteral("中国大陆")},
        {QStringLiteral("HK"), QStringLiteral("中国香港")},  {QStringLiteral("TW"), QStringLiteral("中国台湾")},
        {QStringLiteral("SG"), QStringLiteral("新加坡")},    {QStringLiteral("JP"), QStringLiteral("日本")},
        {QStringLiteral("KR"), QStringLiteral("韩国")},      {QStringLiteral("VN"), QStringLiteral("越南")},
        {QStringLiteral("MY"), QStringLiteral("马来西亚")},  {QStringLiteral("AE"), QStringLiteral("迪拜")},
        {QStringLiteral("US"), QStringLiteral("美国")},      {QStringLiteral("CA"), QStringLiteral("加拿大")},
        {QStringLiteral("GB"), QStringLiteral("英国")},      {QStringLiteral("FR"), QStringLiteral("法国")},
        {QStringLiteral("TR"), QStringLiteral("土耳其")},    {QStringLiteral("NZ"), QStringLiteral("新西兰")},
        {QStringLiteral("DE"), QStringLiteral("德国")},      {QStringLiteral("RU"), QStringLiteral("俄罗斯")},
        {QStringLiteral("IR"), QStringLiteral("伊朗")},      {QStringLiteral("PK"), QStringLiteral("巴基斯坦")},
        {QStringLiteral("TH"), QStringLiteral("泰国")},      {QStringLiteral("MX"), QStringLiteral("墨西哥")},
        {QStringLiteral("BR"), QStringLiteral("巴西")},      {QStringLiteral("CL"), QStringLiteral("智利")},
        {QStringLiteral("AR"), QStringLiteral("阿根廷")},    {QStringLiteral("PE"), QStringLiteral("秘鲁")},
        {QStringLiteral("PL"), QStringLiteral("波兰")},      {QStringLiteral("UA"), QStringLiteral("乌克兰")},
        {QStringLiteral("DK"), QStringLiteral("丹麦")},      {QStringLiteral("FI"), QStringLiteral("芬兰")},
        {QStringLiteral("CH"), QStringLiteral("瑞士")},      {QStringLiteral("IS"), QStringLiteral("冰岛")},
        {QStringLiteral("IE"), QStringLiteral("爱尔兰")},    {QStringLiteral("LT"), QStringLiteral("立陶宛")},
        {QStringLiteral("NO"), QStringLiteral("挪威")},      {QStringLiteral("SE"), QStringLiteral("瑞典")},
        {QStringLiteral("GR"), QStringLiteral("希腊")},      {QStringLiteral("IT"), QStringLiteral("意大利")},
        {QStringLiteral("MT"), QStringLiteral("马耳他")},    {QStringLiteral("PT"), QStringLiteral("葡萄牙")},
        {QStringLiteral("RS"), QStringLiteral("塞尔维亚")},  {QStringLiteral("SI"), QStringLiteral("斯洛文尼亚")},
        {QStringLiteral("AT"), QStringLiteral("奥地利")},    {QStringLiteral("BE"), QStringLiteral("比利时")},
        {QStringLiteral("LU"), QStringLiteral("卢森堡")},    {QStringLiteral("NL"), QStringLiteral("荷兰")},
        {QStringLiteral("PA"), QStringLiteral("巴拿马")},    {QStringLiteral("ES"), QStringLiteral("西班牙")},
        {QStringLiteral("AU"), QStringLiteral("澳大利亚")},  {QStringLiteral("ZA"), QStringLiteral("南非")},
        {QStringLiteral("CO"), QStringLiteral("哥伦比亚")},  {QStringLiteral("SA"), QStringLiteral("沙特阿拉伯")},
        {QStringLiteral("NG"), QStringLiteral("尼日利亚")},  {QStringLiteral("ID"), QStringLiteral("印度尼西亚")},
        {QStringLiteral("PH"), QStringLiteral("菲律宾")},    {QStringLiteral("MM"), QStringLiteral("缅甸")},
        {QStringLiteral("IN"), QStringLiteral("印度")},      {QStringLiteral("IL"), QStringLiteral("以色列")},
    };
    return table;
}

// Maps each code to its last position in the order list. JP is inserted at 2 and overwritten at
// 14, SG goes from 1 to 15, and HK stays at 0. The unused positions 1 and 2 do no harm, since
// ranks are only compared with each other.
QHash<QString, int> buildRanks() {
    QHash<QString, int> ranks;
    const QStringList& order = RegionTables::rankOrder();
    for (int i = 0; i < order.size(); ++i) ranks.insert(order[i], i); // a later duplicate wins
    return ranks;
}

} // namespace

namespace RegionTables {

// The code doubles as the default, so an unlisted "XX" is shown as "XX" rather than as a blank.
// hasName tells the two cases apart.
QString displayName(const QString& code) { return names().value(code, code); }
bool hasName(const QString& code) { return names().contains(code); }
int nameCount() { return int(names().size()); }

// The position in this list is the rank, so inserting or moving an entry shifts those after it.
// With the later duplicates counting, the resulting order is HK, TW, VN, MY, KR, US, CA, GB, FR,
// TR, AE, NZ, JP, SG.
const QStringList& rankOrder() {
    static const QStringList order = {
        QStringLiteral("HK"), QStringLiteral("SG"), QStringLiteral("JP"), QStringLiteral("TW"),
        QStringLiteral("VN"), QStringLiteral("MY"), QStringLiteral("KR"), QStringLiteral("US"),
        QStringLiteral("CA"), QStringLiteral("GB"), QStringLiteral("FR"), QStringLiteral("TR"),
        QStringLiteral("AE"), QStringLiteral("NZ"), QStringLiteral("JP"), QStringLiteral("SG"),
    };
    return order;
}

std::optional<int> rank(const QString& code) {
    // Built once, on the first call; C++ makes that initialisation thread-safe, which matters
    // because sortRegions calls this from pool threads.
    static const QHash<QString, int> ranks = buildRanks();
    auto it = ranks.constFind(code);
    if (it == ranks.constEnd()) return std::nullopt;
    return *it;
}

// The digest sorts before it falls back, so this order reaches the user as it stands: TW gets id 1
// and FR id 2, although HK ranks first elsewhere. The list must not become empty, because digest
// relies on it for never returning an empty list. Entries are full tags, from which codeOf takes
// the code.
const QStringList& fallbackOutbounds() {
    static const QStringList list = {
        QStringLiteral("TW-auto"), QStringLiteral("FR-auto"), QStringLiteral("SG-auto"), QStringLiteral("AE-auto"),
        QStringLiteral("MY-auto"), QStringLiteral("JP-auto"), QStringLiteral("VN-auto"), QStringLiteral("HK-auto"),
        QStringLiteral("US-auto"), QStringLiteral("CA-auto"), QStringLiteral("GB-auto"), QStringLiteral("TR-auto"),
        QStringLiteral("NZ-auto"), QStringLiteral("KR-auto"),
    };
    return list;
}

// Independent of rankOrder: AU has a place here but no rank, while MY has a rank but no place
// here.
const QStringList& pageOrder() {
    static const QStringList order = {
        QStringLiteral("HK"), QStringLiteral("SG"), QStringLiteral("JP"), QStringLiteral("TW"),
        QStringLiteral("VN"), QStringLiteral("KR"), QStringLiteral("AU"),
    };
    return order;
}

// Zero-based: HK gives 0 and AU gives 6. indexOf returns -1 for a code outside the list, which
// becomes an empty optional so that it cannot be mistaken for a position.
std::optional<int> pageRank(const QString& code) {
    const qsizetype i = pageOrder().indexOf(code);
    if (i < 0) return std::nullopt;
    return int(i);
}

// Cuts at the first dash only: "HK-auto" gives "HK" and "US-west-auto" gives "US". A tag that
// starts with a dash gives an empty code.
QString codeOf(const QString& tag) {
    const qsizetype dash = tag.indexOf(QLatin1Char('-'));
    return dash < 0 ? tag : tag.left(dash);
}

} // namespace RegionTables
