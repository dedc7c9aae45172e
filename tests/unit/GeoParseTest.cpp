/*
 * Feeds fixed response bodies to the GeoDetector parsers and compares the resulting GeoInfo, so no
 * network is needed. Plain trace lines and the JSON of three services all end in the same three
 * fields: address, country code and provider. The last test covers the region choices, whose
 * identity is their code.
 */
#include "GeoDetector.h"
#include "RegionModel.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

using Service = GeoDetector::Service;

TEST(GeoParse, TraceLinesWithExactlyOneEquals) {
    // The line with two equals signs is passed over without spoiling the rest. The provider is a
    // fixed text, not read from the trace.
    const GeoInfo info = GeoDetector::parseTrace("fl=1\nip=203.0.113.7\nloc=JP\nx=a=b\n");
    EXPECT_EQ(info, (GeoInfo{"203.0.113.7", "JP", "Cloudflare"}));
    // a repeated key overwrites; missing keys give empty fields
    EXPECT_EQ(GeoDetector::parseTrace("loc=US\nloc=DE\n"), (GeoInfo{"", "DE", "Cloudflare"}));
}

TEST(GeoParse, JsonServicesReadTheirOwnMembers) {
    struct Case {
        Service service;
        QByteArray body;
        std::optional<GeoInfo> expected;
    };
    // A missing or null member gives an empty field, but one of the wrong type, such as the number
    // 7, refuses the whole answer. IpApi takes countryCode, so the country name beside it has no
    // effect.
    const Case cases[] = {
        {Service::Ipapi, R"({"ip":"1.2.3.4","country":"CN","org":"AS1 Net"})", GeoInfo{"1.2.3.4", "CN", "AS1 Net"}},
        {Service::IpApi, R"({"query":"1.2.3.4","countryCode":"DE","isp":"X","country":"Germany"})",
         GeoInfo{"1.2.3.4", "DE", "X"}},
        {Service::IpInfo, R"({"ip":"1.2.3.4","country":"JP"})", GeoInfo{"1.2.3.4", "JP", ""}},
        {Service::IpInfo, R"({"ip":"1.2.3.4","country":null,"org":null})", GeoInfo{"1.2.3.4", "", ""}},
        {Service::Ipapi, R"({"ip":"1.2.3.4","country":7})", std::nullopt},
        {Service::Ipapi, R"(["1.2.3.4"])", std::nullopt},
        {Service::IpApi, "<html>rate limited</html>", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(GeoDetector::parseAnswer(c.service, c.body), c.expected) << c.body.data();
}

TEST(GeoParse, GeoInfoJsonForm) {
    const GeoInfo info{"1.2.3.4", "CN", "ISP"};
    EXPECT_EQ(GeoInfo::fromJson(info.toJson()), info);
    EXPECT_EQ(info.toString(), QStringLiteral("IP: 1.2.3.4, Country: CN, ISP: ISP"));
    // An address alone is not enough: without a country the result does not count as valid.
    EXPECT_FALSE((GeoInfo{"1.2.3.4", "", "x"}).isValid());
    EXPECT_THROW(GeoInfo::fromJson(Json::array()), std::runtime_error);
}

TEST(RegionModelChoices, EqualityFollowsTheCode) {
    const QList<RegionModel> all = RegionModel::all();
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0].displayName, QStringLiteral("中国大陆"));
    EXPECT_EQ(all[1].displayName, QStringLiteral("其他地区"));
    EXPECT_EQ((RegionModel{"CN", "x", "y"}), RegionModel::china());
    // The hash must follow the code alone, as equality does; otherwise two equal regions could
    // both stay in the set.
    EXPECT_EQ(QSet<RegionModel>({RegionModel{"CN", "a", "b"}, RegionModel::china()}).size(), 1);
    EXPECT_EQ(RegionModel::fromCode("other"), RegionModel::other());
    // An unknown code falls back to china and does not raise.
    EXPECT_EQ(RegionModel::fromCode("??"), RegionModel::china());
    EXPECT_EQ(RegionModel::china().toString(),
              QStringLiteral("RegionModel(code: CN, name: china, displayName: 中国大陆)"));
}

} // namespace
