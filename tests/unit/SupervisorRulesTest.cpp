/*
 * Checks the static rules around launching the core: how a configuration is rewritten and stored,
 * where the executable is searched for and how a log time is written. The rewrite tests parse the
 * returned text and compare members and their order. The search tests build real folders and files
 * in temporary directories, and replace PATH for the process while they run. The cases need no
 * running core.
 */
#include "Json.h"
#include "SingBoxServicePc.h"
#include "StorageError.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// ---- configuration rewrite --------------------------------------------------------------------

namespace {
Json rewritten(const QString& config, const QString& secret = QStringLiteral("0123456789abcdef")) {
    return Json::parse(SingBoxServicePc::rewriteConfig(config, secret).toStdString());
}
// The one inbound each rewrite must end up with. Its keys are not in alphabetical order, so the
// order checks below hold only if Json keeps members as they were inserted.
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
    // The inbounds member keeps its second place although its content is replaced, while
    // experimental, which the input lacks, goes to the end.
    std::vector<std::string> keys;
    for (const auto& [key, value] : out.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"log", "inbounds", "outbounds", "route", "experimental"}));
    EXPECT_EQ(out["outbounds"][0]["tag"], "直连");
}

TEST(RewriteConfig, MissingInboundsAreAppendedAndTheControlApiIsLocked) {
    // Here experimental exists and inbounds does not, so the places are the other way round: the
    // secret is added inside the existing clash_api and inbounds is appended last.
    const Json out = rewritten(QStringLiteral(
        R"({"outbounds":[],"experimental":{"clash_api":{"external_controller":"127.0.0.1:33564"}}})"), QStringLiteral("feedface12345678"));
    std::vector<std::string> keys;
    for (const auto& [key, value] : out.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"outbounds", "experimental", "inbounds"}));
    EXPECT_EQ(out["experimental"]["clash_api"]["external_controller"], "127.0.0.1:33564");
    EXPECT_EQ(out["experimental"]["clash_api"]["secret"], "feedface12345678");
    // Compares raw text, to show that the output is compact. With a default-constructed secret, no
    // experimental member is added.
    const QString compact = SingBoxServicePc::rewriteConfig(QStringLiteral("{ \"a\" : [ 1, 2 ] }"), {});
    EXPECT_EQ(compact, QStringLiteral(R"({"a":[1,2],"inbounds":[)") + QString::fromStdString(kMixedInbound.dump()) + QStringLiteral("]}"));
}

TEST(RewriteConfig, RaisesOnTextThatIsNotAJsonObject) {
    // The second and third texts are valid JSON but not objects; the first and last do not parse
    // at all.
    for (const char* bad : {"not json", "[1,2]", "\"text\"", "{\"a\":"})
        EXPECT_ANY_THROW(SingBoxServicePc::rewriteConfig(QString::fromUtf8(bad), QStringLiteral("0123456789abcdef"))) << bad;
}

// A data folder that refuses the file (read-only, full disk; here a file stands where the folder
// should be, which refuses even root) is a storage failure naming the path, not a bad
// configuration: the user is told the disk could not be written.
TEST(WriteConfig, AFolderThatCannotBeWrittenRaisesAStorageErrorNamingThePath) {
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("data")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString path = dir.filePath(QStringLiteral("data/config.json"));
    // The message has to be examined, so the exception is caught by hand. One of another type
    // would leave the test and fail it.
    try {
        SingBoxServicePc::writeConfig(QStringLiteral(R"({"outbounds":[]})"), QStringLiteral("s"), path);
        FAIL() << "the write did not fail";
    } catch (const StorageError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(path));
    }
}

// ---- executable search ------------------------------------------------------------------------

TEST(LocateCore, PrivateFolderThenCurrentFolderThenBesideTheClientThenSearchPath) {
    // An installation: the client in <prefix>/bin, its private folder in <prefix>/lib/quillnet.
    QTemporaryDir prefix, current, onPath, empty;
    const QString app = prefix.filePath(QStringLiteral("bin"));
    // Creates an empty file that its owner may execute, making the folder first if needed, and
    // returns the path that locateCore should report for it.
    const auto place = [](const QString& dir) {
        QDir().mkpath(dir);
        QFile file(QDir(dir).filePath(QStringLiteral("libcore")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::WriteOwner);
        return QFileInfo(file).absoluteFilePath();
    };
    const QByteArray oldPath = qgetenv("PATH");
    // PATH belongs to the whole process. It is replaced so that a core installed on the machine
    // cannot be found, and put back at the end, which a failed EXPECT still reaches because it
    // does not return.
    qputenv("PATH", onPath.path().toUtf8());
    const QString inPrivate = place(prefix.filePath(QStringLiteral("lib/quillnet"))), inCurrent = place(current.path()),
                  besideApp = place(app), inPath = place(onPath.path());

    EXPECT_EQ(SingBoxServicePc::locateCore(current.path(), app), inPrivate);
    QFile::remove(inPrivate);
    // Files exist in all the later places at once, so each call proves a priority. Removing a file
    // or passing an empty folder takes the place before it out of the search.
    EXPECT_EQ(SingBoxServicePc::locateCore(current.path(), app), inCurrent);
    EXPECT_EQ(SingBoxServicePc::locateCore(empty.path(), app), besideApp);
    EXPECT_EQ(SingBoxServicePc::locateCore(empty.path(), empty.path()), inPath);
    qputenv("PATH", empty.path().toUtf8());
    // With no file to be found, the bare name comes back instead of an empty path.
    EXPECT_EQ(SingBoxServicePc::locateCore(empty.path(), empty.path()), QStringLiteral("libcore"));
    qputenv("PATH", oldPath);
}

TEST(LocateCore, NamesEachFolderOnceInSearchOrder) {
    // The first folder is derived from the client's own: from /usr/bin one level up, then down
    // into lib.
    EXPECT_EQ(SingBoxServicePc::coreFolders(QStringLiteral("/home/u"), QStringLiteral("/usr/bin")),
              (QStringList{QStringLiteral("/usr/lib/quillnet"), QStringLiteral("/home/u"), QStringLiteral("/usr/bin")}));
    // The current folder equals the client's here, so three candidates give two entries.
    EXPECT_EQ(SingBoxServicePc::coreFolders(QStringLiteral("/opt/q/bin"), QStringLiteral("/opt/q/bin")),
              (QStringList{QStringLiteral("/opt/q/lib/quillnet"), QStringLiteral("/opt/q/bin")}));
}

// ---- start-up log time form --------------------------------------------------------------------

TEST(StartupLogTimestamp, MillisecondsAndMicrosecondsOnlyWhenNotZero) {
    // Built from local time and compared with the same clock reading, so the result does not
    // depend on the time zone of the machine. The function takes microseconds, hence the factor
    // 1000.
    const qint64 millis = QDateTime(QDate(2024, 5, 1), QTime(9, 30, 15, 123)).toMSecsSinceEpoch();
    EXPECT_EQ(SingBoxServicePc::startupLogTime(millis * 1000).toStdString(), "2024-05-01T09:30:15.123");
    EXPECT_EQ(SingBoxServicePc::startupLogTime(millis * 1000 + 456).toStdString(), "2024-05-01T09:30:15.123456");
    // The fraction is padded to six digits: 123 ms and 7 µs give .123007, not .1237.
    EXPECT_EQ(SingBoxServicePc::startupLogTime(millis * 1000 + 7).toStdString(), "2024-05-01T09:30:15.123007");
}
