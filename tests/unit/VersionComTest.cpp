/*
 * Checks that versions of exactly three numeric parts are parsed, compared and printed, and that
 * other shapes raise FormatError.
 */
#include "VersionCom.h"

#include <gtest/gtest.h>

namespace {

TEST(VersionComCompare, PartsCompareAsNumbers) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    // The first pair tells numbers from text: 3 is less than 10, but as text "3" sorts after "10".
    const Case cases[] = {
        {"1.2.3", "1.2.10", -1}, {"1.3.0", "1.2.9", 1}, {"1.2.3", "1.2.3", 0},
        {"2.0.0", "1.99.99", 1}, {"0.0.1", "0.1.0", -1},
    };
    for (const Case& c : cases) {
        const int result = VersionCom::parse(c.a).compareTo(VersionCom::parse(c.b));
        // Reduces the result to -1, 0 or 1, so compareTo may return any magnitude.
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " vs " << c.b;
    }
}

TEST(VersionComParse, RejectsOtherShapes) {
    for (const char* text : {"1.2", "1.2.3.4", "", "1.x.3", "1..3"}) {
        EXPECT_THROW(VersionCom::parse(text), VersionCom::FormatError) << text;
    }
    try {
        VersionCom::parse("1.2");
        FAIL();
    } catch (const VersionCom::FormatError& e) {
        EXPECT_STREQ(e.what(), "Invalid version format");
    }
}

TEST(VersionComParse, TextFormRoundTrips) {
    EXPECT_EQ(VersionCom::parse("10.0.7").toString(), QStringLiteral("10.0.7"));
}

} // namespace
