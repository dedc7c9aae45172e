/*
 * Runs the country lookup and the region decision built on it against a local backend that plays
 * four geo services. GeoDetector::detect() asks the services one after another, moves on when one
 * fails or exceeds its time limit, and caches a valid answer that later calls return without a
 * request. RegionDecision::isFromCN() goes by a stored region if there is one, and otherwise by
 * the country found and the account's source. The cache and the stored region both live in SpUtil,
 * which must be ready before either is used.
 */
#include "CacheUtils.h"
#include "DevBackend.h"
#include "GeoDetector.h"
#include "RegionDecision.h"
#include "SignedInClient.h"
#include "SpUtil.h"
#include "TestSupport.h"
#include "Timing.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

using TestSupport::await;
using TestSupport::DevBackend;

namespace {

// The four services in the order detect() tries them.
const char* const kIpapi = "/geo/ipapi/json";
const char* const kIpApi = "/geo/ip-api/json";
const char* const kIpinfo = "/geo/ipinfo/json";
const char* const kTrace = "/geo/cf/cdn-cgi/trace";

// An empty string means that nothing is cached.
QString cachedGeo() { return SpUtil::getData<QString>(GeoDetector::kCacheKey, QString()); }

// Adds the path to a fault description. The spec is taken by value, so at(kIpApi, {{"status",
// 502}}) yields a new object with both status and path.
Json at(const char* path, Json spec) {
    spec["path"] = path;
    return spec;
}

class GeoRegionTest : public ::testing::Test {
protected:
    void SetUp() override {
        Timing::setLimitScale(0.25); // one attempt may take 500 ms
        await(SpUtil::getInstance());
    }
    // Read at the time of the call, so it follows the current scale.
    int limitMs() const { return Timing::limit(Timing::kGeoAttempt); }

    DevBackend backend; // answers for 203.0.113.7 in JP
};

TEST_F(GeoRegionTest, EachKindOfFailureMovesOnToTheNextService) {
    // 2500 scaled by 0.25 is 625 ms, past the 500 ms one attempt may take.
    backend.fault(at(kIpapi, {{"delay_ms", Timing::limit(2500)},
                              {"json", {{"ip", "198.51.100.1"}, {"country", "CN"}, {"org", "late"}}}}));
    backend.fault(at(kIpApi, {{"status", 500}, {"body", "busy"}}));
    // A well-formed answer with an empty country still counts as a failure.
    backend.fault(at(kIpinfo, {{"json", {{"ip", "198.51.100.3"}, {"country", ""}, {"org", "no country"}}}}));
    // The trace is plain key=value lines. The last one holds two equals signs and must not upset
    // the parsing.
    backend.fault(at(kTrace, {{"body", "fl=1\nip=203.0.113.7\nloc=JP\nx=a=b\n"}, {"content_type", "text/plain"}}));

    const GeoInfo info = await(GeoDetector::detect());
    EXPECT_EQ(info, (GeoInfo{"203.0.113.7", "JP", "Cloudflare"}));
    for (const char* path : {kIpapi, kIpApi, kIpinfo, kTrace}) EXPECT_EQ(backend.count(path), 1) << path;
    EXPECT_EQ(GeoInfo::fromJson(Json::parse(cachedGeo().toStdString())), info);

    // A valid cached answer is final: no further requests.
    backend.clearRequests();
    EXPECT_EQ(await(GeoDetector::detect()), info);
    EXPECT_EQ(backend.requests().size(), 0u);
}

TEST_F(GeoRegionTest, SlowFirstAnswerIsIgnoredForTheSecond) {
    backend.fault(at(kIpapi, {{"delay_ms", Timing::limit(2500)},
                              {"json", {{"ip", "198.51.100.1"}, {"country", "CN"}}}}));
    const GeoInfo info = await(GeoDetector::detect());
    EXPECT_EQ(info.countryCode, QStringLiteral("JP"));
    EXPECT_EQ(backend.count(kIpApi), 1);
    EXPECT_EQ(backend.count(kIpinfo), 0);
    // The late answer is due 625 ms after the start and detect() has used at least 500 of them, so
    // 250 ms more is enough to see it arrive.
    TestSupport::spin(Timing::limit(1000)); // the late answer arrives and changes nothing
    EXPECT_TRUE(cachedGeo().contains(QStringLiteral("\"JP\"")));
}

TEST_F(GeoRegionTest, AllServicesDownGiveEmptyFieldsAfterFourLimits) {
    for (const char* path : {kIpapi, kIpApi, kIpinfo, kTrace})
        backend.fault(at(path, {{"delay_ms", 3 * limitMs()}, {"body", "late"}}));
    QElapsedTimer clock;
    clock.start();
    const GeoInfo info = await(GeoDetector::detect());
    const qint64 elapsed = clock.elapsed();
    EXPECT_EQ(info, GeoInfo{});
    // The attempts run in sequence, so four limits of 500 ms give about 2000 ms. The bounds are
    // 1950, which leaves room for timer slack, and 4000.
    EXPECT_GE(elapsed, 4 * limitMs() - 50);
    EXPECT_LT(elapsed, 4 * limitMs() + 2000);
    // An empty result is not cached, so the next call asks the services again.
    EXPECT_EQ(cachedGeo(), QString());
}

TEST_F(GeoRegionTest, BrokenOrInvalidCacheFallsThroughAndStaysUntilOverwritten) {
    // In turn: text that is not JSON, an empty country, a number where a string belongs, and an
    // array instead of an object.
    for (const QString& entry : {QStringLiteral("{not json"), QStringLiteral(R"({"ip":"1.2.3.4","countryCode":""})"),
                                 QStringLiteral(R"({"ip":"1.2.3.4","countryCode":7})"), QStringLiteral("[]")}) {
        SCOPED_TRACE(entry.toStdString());
        await(SpUtil::setData(GeoDetector::kCacheKey, entry));
        for (const char* path : {kIpapi, kIpApi, kIpinfo, kTrace}) backend.fault(at(path, {{"status", 502}}));
        backend.clearRequests();
        EXPECT_EQ(await(GeoDetector::detect()), GeoInfo{});
        EXPECT_EQ(backend.requests().size(), 4u);
        // A failed lookup leaves the unusable entry in place; only a valid answer replaces it.
        EXPECT_EQ(cachedGeo(), entry);
        backend.clearFaults();
    }
    const GeoInfo info = await(GeoDetector::detect());
    EXPECT_EQ(info.countryCode, QStringLiteral("JP"));
    EXPECT_EQ(GeoInfo::fromJson(Json::parse(cachedGeo().toStdString())), info);
}

TEST_F(GeoRegionTest, StoredClassDecidesWithoutAnyRequest) {
    for (const char* stored : {"CN", "cn", "OTHER"}) {
        await(CacheUtils::saveSelectedRegion(QString::fromLatin1(stored)));
        backend.clearRequests();
        // The stored value is compared without regard to case, so "cn" decides like "CN".
        EXPECT_EQ(await(RegionDecision::isFromCN()), QByteArray(stored).toLower() == "cn") << stored;
        EXPECT_EQ(backend.requests().size(), 0u);
    }
}

TEST_F(GeoRegionTest, FirstDecisionFromCountryOrAccountSource) {
    Timing::setLimitScale(1.0); // this one signs in; keep the backend client's limits real
    UserController* user = signInToBackend(backend);
    struct Case {
        const char* name;
        const char* country; // nullptr: every service fails
        // The account's source, also compared without regard to case. Either a CN country or a cn
        // source is enough for true.
        const char* source;
        bool fromCN;
    } cases[] = {
        {"country CN", "CN", "", true},
        {"abroad with a cn account", "JP", "cn", true},
        {"abroad", "JP", "", false},
        {"no answer", nullptr, "", false},
        {"no answer but a CN account", nullptr, "CN", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.clearFaults();
        // A cached country or a region stored by the previous row would otherwise decide this one.
        SpUtil::clear();
        backend.fault({{"path", "/api/v1/auth/user"},
                       {"json", {{"code", 0}, {"data", {{"id", "u1"}, {"source", c.source}}}}}});
        await(user->getUserInfo(true));
        ASSERT_EQ(user->userInfo().source, QString::fromLatin1(c.source));
        if (c.country) {
            backend.setCountry(QString::fromLatin1(c.country));
        } else {
            // Closing the connection fails at once, where a delay would cost four full limits at
            // scale 1.0.
            for (const char* path : {kIpapi, kIpApi, kIpinfo, kTrace}) backend.fault(at(path, {{"close", true}}));
        }
        EXPECT_EQ(await(RegionDecision::isFromCN()), c.fromCN);
        // The region may be stored after the answer is returned, so the test waits for the
        // first-selection flag to drop before reading it.
        EXPECT_TRUE(TestSupport::waitUntil([] { return !CacheUtils::loadIsFirstSelectedRegion(); }));
        EXPECT_EQ(CacheUtils::loadSelectedRegion(), c.fromCN ? QStringLiteral("CN") : QStringLiteral("OTHER"));
    }
}

} // namespace
