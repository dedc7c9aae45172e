/*
 * Checks the pure helpers that turn raw numbers and text into what is displayed: transfer rates
 * into short texts, measured delays into figures, and streamed chunks into a pair of rates. The
 * rate cases are a table run through a parameterized fixture, one named test per row. The delay
 * and chunk helpers return an optional, and the tests separate an unusable input, which gives an
 * empty result, from an odd but valid one.
 */
#include "ClashApiService.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <limits>

// ---- speed texts ----------------------------------------------------------------------------

struct KbCase {
    // Becomes the end of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    double bytes;
    const char* text;
};

// GoogleTest finds this overload by the argument's type and uses it to describe the parameter;
// without it the struct would be printed as raw bytes.
void PrintTo(const KbCase& c, std::ostream* out) { *out << c.name; }

// Needs no state of its own; it exists to carry the parameter.
class GetKb : public ::testing::TestWithParam<KbCase> {};

// The unit changes above 1000, while the division is by 1024. So 1001 * 1024 bytes is 1001 k, over
// the limit, and becomes 1001 / 1024 = 0.98, shown as 1.0 m/s. Exactly 1000 still stays in the
// smaller unit, and the GB text has no "/s".
TEST_P(GetKb, FormatsRate) { EXPECT_EQ(ClashApiService::getKb(GetParam().bytes).toStdString(), GetParam().text); }

INSTANTIATE_TEST_SUITE_P(
    Table, GetKb,
    ::testing::Values(KbCase{"Zero", 0, "0.0 k/s"}, KbCase{"OneAndAHalfK", 1.5 * 1024, "1.5 k/s"},
                      // exact ties round away from zero, not to even
                      KbCase{"TieAbove1_2", 1.25 * 1024, "1.3 k/s"}, KbCase{"TieAbove0_2", 0.25 * 1024, "0.3 k/s"},
                      KbCase{"TieAbove2_7", 2.75 * 1024, "2.8 k/s"},
                      // decided on the double's exact value: 0.05 is stored a hair above, 0.15 a hair below
                      KbCase{"StoredAboveTie0_05", 0.05 * 1024, "0.1 k/s"}, KbCase{"StoredBelowTie0_15", 0.15 * 1024, "0.1 k/s"},
                      KbCase{"RoundsUpTo1000K", 999.95 * 1024, "1000.0 k/s"}, KbCase{"Exactly1000K", 1000 * 1024, "1000.0 k/s"},
                      KbCase{"Above1000KIsM", 1001 * 1024, "1.0 m/s"}, KbCase{"FiveM", 5.0 * 1024 * 1024, "5.0 m/s"},
                      KbCase{"Exactly1000M", 1000.0 * 1024 * 1024, "1000.0 m/s"}, KbCase{"OneGB", 1024.0 * 1024 * 1024, "1.0 GB"},
                      KbCase{"NaN", std::numeric_limits<double>::quiet_NaN(), "NaN k/s"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FormatOneDecimal, CarriesThroughNines) {
    // Rounding 9.96 to one decimal carries through the point and adds a digit.
    EXPECT_EQ(ClashApiService::formatOneDecimal(9.96).toStdString(), "10.0");
    EXPECT_EQ(ClashApiService::formatOneDecimal(99.95).toStdString(), "100.0"); // 99.95 is stored above the tie
    // -1.25 is stored exactly, a true tie, and goes away from zero to -1.3 rather than up to -1.2.
    EXPECT_EQ(ClashApiService::formatOneDecimal(-1.25).toStdString(), "-1.3");
}

// ---- delay figures and traffic chunks ---------------------------------------------------------

TEST(DelayFigure, TenthTruncatedSmallRandomLargeKept) {
    // A fixed seed makes the random figures the same on each run.
    QRandomGenerator random(7);
    EXPECT_EQ(ClashApiService::delayFigure(850, random), 85);
    EXPECT_EQ(ClashApiService::delayFigure(63, random), 6);
    EXPECT_EQ(ClashApiService::delayFigure(6000, random), 600);
    // The division by ten stops after 6000, so the figure jumps from 600 to 6001 here.
    EXPECT_EQ(ClashApiService::delayFigure(6001, random), 6001);
    EXPECT_EQ(ClashApiService::delayFigure(std::numeric_limits<int>::max(), random), std::numeric_limits<int>::max());
    for (int delay : {0, 7, 9}) {
        for (int i = 0; i < 50; ++i) {
            // An empty result becomes -1, which fails the lower bound below instead of throwing.
            const int figure = ClashApiService::delayFigure(delay, random).value_or(-1);
            EXPECT_GE(figure, 20);
            EXPECT_LE(figure, 60);
        }
    }
}

// Negative delays and those beyond the int range give nothing. Zero is not among them: it gets a
// random figure, as tested above.
TEST(DelayFigure, NothingForADelayThatCannotBeOne) {
    QRandomGenerator random(7);
    for (qint64 delay : {qint64(-1), qint64(-7000), qint64(std::numeric_limits<int>::max()) + 1, std::numeric_limits<qint64>::min(),
                         std::numeric_limits<qint64>::max()})
        EXPECT_FALSE(ClashApiService::delayFigure(delay, random).has_value()) << delay;
}

// A trailing newline is accepted, but two objects in one chunk are refused as a whole rather than
// read as the first or the last. A missing rate or a fraction such as 1.5 is refused too.
TEST(TrafficChunk, OnlyOneObjectWithIntegerRates) {
    EXPECT_EQ(ClashApiService::parseTrafficChunk("{\"up\":12,\"down\":3400}\n"), std::make_pair(qint64(12), qint64(3400)));
    for (const char* bad : {"{\"up\":1,\"down\":2}{\"up\":3,\"down\":4}", "up=1 down=2", "{\"up\":1}",
                            "{\"up\":1.5,\"down\":2}", "[1,2]", ""})
        EXPECT_FALSE(ClashApiService::parseTrafficChunk(bad).has_value()) << bad;
}
