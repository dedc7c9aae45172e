/*
 * Checks rules that can be tested without a running core: how ClashApiService turns rates, delays
 * and traffic chunks into texts and figures, and how SingBoxServicePc rewrites a configuration,
 * finds the executable and writes log times. The functions are called directly on fixed inputs.
 * The search test alone changes shared state, the PATH of the process. Several rewrite checks
 * compare lists of keys, so they cover the place of a member as well as its value.
 */
#include "ClashApiService.h"
#include "Json.h"
#include "SingBoxServicePc.h"

#include "TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// ---- speed texts ----------------------------------------------------------------------------

struct KbCase {
    double bytes;
    const char* text;
};

class GetKb : public ::testing::TestWithParam<KbCase> {};

TEST_P(GetKb, FormatsRate) { EXPECT_EQ(ClashApiService::getKb(GetParam().bytes).toStdString(), GetParam().text); }

// The unit is chosen before rounding: 999.95 k rounds up to 1000.0 yet stays in k/s. At 1001 k the
// unit changes, and 1001 / 1024 = 0.978 prints as 1.0 m/s. From 1024 m on, the text is GB without
// the "/s". Multiplying by 1024 is exact in a double, so dividing by it gives back the literal's
// own value and the tie cases stay ties.
INSTANTIATE_TEST_SUITE_P(
    Table, GetKb,
    ::testing::Values(KbCase{0, "0.0 k/s"}, KbCase{1.5 * 1024, "1.5 k/s"},
                      // exact ties round away from zero, not to even
                      KbCase{1.25 * 1024, "1.3 k/s"}, KbCase{0.25 * 1024, "0.3 k/s"}, KbCase{2.75 * 1024, "2.8 k/s"},
                      // decided on the double's exact value: 0.05 is stored a hair above, 0.15 a hair below
                      KbCase{0.05 * 1024, "0.1 k/s"}, KbCase{0.15 * 1024, "0.1 k/s"},
                      KbCase{999.95 * 1024, "1000.0 k/s"}, KbCase{1000 * 1024, "1000.0 k/s"},
                      KbCase{1001 * 1024, "1.0 m/s"}, KbCase{5.0 * 1024 * 1024, "5.0 m/s"},
                      KbCase{1000.0 * 1024 * 1024, "1000.0 m/s"}, KbCase{1024.0 * 1024 * 1024, "1.0 GB"},
                      KbCase{std::numeric_limits<double>::quiet_NaN(), "NaN k/s"}));

// Rounding up has to carry into the whole part and may add a digit, as 9.96 becomes 10.0. For
// negative numbers, away from zero means down: -1.25 gives -1.3, not -1.2.
TEST(FormatOneDecimal, CarriesThroughNines) {
    EXPECT_EQ(ClashApiService::formatOneDecimal(9.96).toStdString(), "10.0");
    EXPECT_EQ(ClashApiService::formatOneDecimal(99.95).toStdString(), "100.0"); // 99.95 is stored above the tie
    EXPECT_EQ(ClashApiService::formatOneDecimal(-1.25).toStdString(), "-1.3");
}

// ---- delay figures and traffic chunks ---------------------------------------------------------

TEST(DelayFigure, TenthTruncatedSmallRandomLargeKept) {
    // The fixed seed gives the same draws on each run, so a failure can be repeated.
    QRandomGenerator random(7);
    // Up to 6000 the figure is a tenth with the rest cut off: 63 gives 6. From 6001 the delay is
    // kept whole, so the figure jumps from 600 to 6001 at that point.
    EXPECT_EQ(ClashApiService::delayFigure(850, random), 85);
    EXPECT_EQ(ClashApiService::delayFigure(63, random), 6);
    EXPECT_EQ(ClashApiService::delayFigure(6000, random), 600);
    EXPECT_EQ(ClashApiService::delayFigure(6001, random), 6001);
    // Below 10 a tenth would be 0, so a random figure from 20 to 60 takes its place. Repeated
    // draws check the range, not particular values.
    for (int delay : {0, 7, 9}) {
        for (int i = 0; i < 50; ++i) {
            const int figure = ClashApiService::delayFigure(delay, random);
            EXPECT_GE(figure, 20);
            EXPECT_LE(figure, 60);
        }
    }
}

TEST(TrafficChunk, OnlyOneObjectWithIntegerRates) {
    EXPECT_EQ(ClashApiService::parseTrafficChunk("{\"up\":12,\"down\":3400}\n"), std::make_pair(qint64(12), qint64(3400)));
    // Two objects in one chunk are refused as a whole; the first is not taken alone. A missing
    // rate, a fractional rate and an empty chunk are refused too, while the line break after the
    // good object above does no harm.
    for (const char* bad : {"{\"up\":1,\"down\":2}{\"up\":3,\"down\":4}", "up=1 down=2", "{\"up\":1}",
                            "{\"up\":1.5,\"down\":2}", "[1,2]", ""})
        EXPECT_FALSE(ClashApiService::parseTrafficChunk(bad).has_value()) << bad;
}

// ---- configuration rewrite --------------------------------------------------------------------

namespace {
// Parses the rewritten text again so that tests can look at members. The default secret serves
// tests that do not check it.
Json rewritten(const QString& config, const QString& secret = QStringLiteral("0123456789abcdef")) {
    return Json::parse(SingBoxServicePc::rewriteConfig(config, secret).toStdString());
}
// The order of members matters here: one test below compares the dumped text of this object
// character by character.
const Json kMixedInbound = Json::parse(R"({"listen":"127.0.0.1","listen_port":17890,"tag":"mixed-in","type":"mixed",
    "sniff":true,"sniff_override_destination":true,"set_system_proxy":true})");
} // namespace

TEST(RewriteConfig, ReplacesEveryInboundWithTheOneMixedInboundInPlace) {
    const Json out = rewritten(QStringLiteral(
        R"({"log":{"level":"warn"},"inbounds":[{"type":"tun","tag":"tun-in"},{"type":"socks","listen_port":1080}],"outbounds":[{"tag":"直连","type":"direct"}],"route":{}})"));
    ASSERT_EQ(out["inbounds"].size(), 1u);
    EXPECT_EQ(out["inbounds"][0], kMixedInbound);
    std::vector<std::string> inboundKeys;
    for (const auto& [key, value] : out["inbounds"][0].items()) inboundKeys.push_back(key);
    EXPECT_EQ(inboundKeys, (std::vector<std::string>{"listen", "listen_port", "tag", "type", "sniff",
                                                      "sniff_override_destination", "set_system_proxy"}));
    // The new list stays second, where the old inbounds stood. The input has no experimental
    // member, so that one is added at the end.
    std::vector<std::string> keys;
    for (const auto& [key, value] : out.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"log", "inbounds", "outbounds", "route", "experimental"}));
    EXPECT_EQ(out["outbounds"][0]["tag"], "直连");
}

TEST(RewriteConfig, MissingInboundsAreAppendedAndTheControlApiIsLocked) {
    const Json out = rewritten(QStringLiteral(
        R"({"outbounds":[],"experimental":{"clash_api":{"external_controller":"127.0.0.1:33564"}}})"), QStringLiteral("feedface12345678"));
    std::vector<std::string> keys;
    for (const auto& [key, value] : out.items()) keys.push_back(key);
    // Here experimental exists and keeps its place, and it is inbounds that goes to the end. The
    // secret joins the controller address already in clash_api without replacing it.
    EXPECT_EQ(keys, (std::vector<std::string>{"outbounds", "experimental", "inbounds"}));
    EXPECT_EQ(out["experimental"]["clash_api"]["external_controller"], "127.0.0.1:33564");
    EXPECT_EQ(out["experimental"]["clash_api"]["secret"], "feedface12345678");
    // With no secret given, no experimental member is added. The exact comparison also shows that
    // the spaces of the input are gone.
    const QString compact = SingBoxServicePc::rewriteConfig(QStringLiteral("{ \"a\" : [ 1, 2 ] }"), {});
    EXPECT_EQ(compact, QStringLiteral(R"({"a":[1,2],"inbounds":[)") + QString::fromStdString(kMixedInbound.dump()) + QStringLiteral("]}"));
}

TEST(RewriteConfig, RaisesOnTextThatIsNotAJsonObject) {
    // Covers broken JSON and valid JSON of another type. The kind of exception is left open.
    for (const char* bad : {"not json", "[1,2]", "\"text\"", "{\"a\":"})
        EXPECT_ANY_THROW(SingBoxServicePc::rewriteConfig(QString::fromUtf8(bad), QStringLiteral("0123456789abcdef"))) << bad;
}

// ---- executable search ------------------------------------------------------------------------

TEST(LocateCore, CurrentFolderThenBesideTheClientThenSearchPath) {
    QTemporaryDir current, app, onPath, empty;
    // Creates an executable file and returns its absolute path. The execute permission matters
    // because a search along PATH normally passes over files that cannot be run. Inside this
    // lambda the check must be an EXPECT: ASSERT returns without a value, which a lambda returning
    // a string does not allow.
    const auto place = [](const QTemporaryDir& dir) {
        QFile file(QDir(dir.path()).filePath(QStringLiteral("libcore")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::WriteOwner);
        return QFileInfo(file).absoluteFilePath();
    };
    // PATH belongs to the whole process, so the old value is kept and put back at the end for the
    // tests that follow.
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", onPath.path().toUtf8());
    const QString inCurrent = place(current), besideApp = place(app), inPath = place(onPath);

    // Each call takes away the place that answered before, by passing the folder without a core,
    // so the next place in the order has to answer.
    EXPECT_EQ(SingBoxServicePc::locateCore(current.path(), app.path()), inCurrent);
    EXPECT_EQ(SingBoxServicePc::locateCore(empty.path(), app.path()), besideApp);
    EXPECT_EQ(SingBoxServicePc::locateCore(empty.path(), empty.path()), inPath);
    qputenv("PATH", empty.path().toUtf8());
    // When no place has the file, the bare name comes back instead of an empty path or an error.
    EXPECT_EQ(SingBoxServicePc::locateCore(empty.path(), empty.path()), QStringLiteral("libcore"));
    qputenv("PATH", oldPath);
}

// ---- start-up log time form --------------------------------------------------------------------

TEST(StartupLogTimestamp, MillisecondsAndMicrosecondsOnlyWhenNotZero) {
    // Built from local time, so the expected text is the same in whatever time zone the test runs.
    const qint64 millis = QDateTime(QDate(2024, 5, 1), QTime(9, 30, 15, 123)).toMSecsSinceEpoch();
    EXPECT_EQ(SingBoxServicePc::_timestamp(millis * 1000).toStdString(), "2024-05-01T09:30:15.123");
    // The argument counts microseconds. Whole milliseconds print three digits; any remainder
    // prints six, filled with zeros, so 7 becomes 007.
    EXPECT_EQ(SingBoxServicePc::_timestamp(millis * 1000 + 456).toStdString(), "2024-05-01T09:30:15.123456");
    EXPECT_EQ(SingBoxServicePc::_timestamp(millis * 1000 + 7).toStdString(), "2024-05-01T09:30:15.123007");
}
