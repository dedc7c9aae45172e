/*
 * Tests the decision to hide the download sections, which compares the client's own version with
 * the one the server's settings name for Windows. The sections show only if the server's version
 * is higher, and the own version is stored along the way. Each test opens the store and points
 * HttpUtils at the development backend before the first call, then scripts the settings answer and
 * checks the result and the stored version.
 */
#include "AppSettings.h"
#include "DevBackend.h"
#include "HttpUtils.h"
#include "ServerConfig.h"
#include "ServiceRegistry.h"
#include "SpUtil.h"
#include "TestSupport.h"
#include "Timing.h"
#include "VersionCom.h"

#include <gtest/gtest.h>

using TestSupport::await;
using TestSupport::DevBackend;

namespace {

// The default cannot be mistaken for a version, so a missing entry is told apart from a stored
// one.
QString storedVersion() { return SpUtil::getData<QString>(QStringLiteral("version"), QStringLiteral("<none>")); }

TEST(ServerConfigTest, HidesUnlessTheServerNamesAHigherVersion) {
    DevBackend backend;
    await(SpUtil::getInstance());
    ServiceRegistry::find<HttpUtils>()->setBaseUrl(backend.apiBase());

    // The stand-in's own list names this build's version.
    EXPECT_TRUE(await(ServerConfig::hideDownloadSections()));
    EXPECT_EQ(storedVersion(), AppSettings::appVersion());

    // The macOS entry stands first with a version above all those tested. Were it read, the rows
    // built here that expect hidden sections would fail.
    const auto settings = [](const char* value) {
        return Json::array({{{"name", "show_client_version_macos"}, {"val", "9.9.9"}},
                            {{"name", "show_client_version_windows"}, {"val", value}}});
    };
    // In the first row 10 is greater than 3, so 1.2.10 is the higher version, although as text
    // "1.2.10" sorts before "1.2.3". What gets stored is the own version, not the server's. An
    // entry with an empty value still leads to storing; a list without the entry does not.
    struct Case {
        const char* name;
        const char* own;
        Json data;
        bool hidden;
        const char* stored; // "<none>": nothing stored by this call
    } cases[] = {
        {"parts compare as numbers", "1.2.3", settings("1.2.10"), false, "1.2.3"},
        {"own version higher", "1.3.0", settings("1.2.9"), true, "1.3.0"},
        {"equal", "1.2.3", settings("1.2.3"), true, "1.2.3"},
        {"no matching entry", "1.2.3", Json::array({{{"name", "official_website"}, {"val", "x"}}}), true, "<none>"},
        {"empty value skipped", "1.2.3", settings(""), true, "1.2.3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        await(SpUtil::remove(QStringLiteral("version")));
        backend.clearFaults();
        backend.fault({{"path", "/api/v2/config"}, {"json", {{"code", 0}, {"data", c.data}}}});
        EXPECT_EQ(await(ServerConfig::hideDownloadSections(QString::fromLatin1(c.own))), c.hidden);
        EXPECT_EQ(storedVersion(), QString::fromLatin1(c.stored));
    }
}

TEST(ServerConfigTest, FailuresAndMalformedSettings) {
    DevBackend backend;
    await(SpUtil::getInstance());
    ServiceRegistry::find<HttpUtils>()->setBaseUrl(backend.apiBase());

    // A failed call keeps the sections hidden and stores nothing.
    backend.fault({{"path", "/api/v2/config"}, {"status", 500}});
    EXPECT_TRUE(await(ServerConfig::hideDownloadSections(QStringLiteral("1.0.0"))));
    EXPECT_EQ(storedVersion(), QStringLiteral("<none>"));

    // Malformed data reaches the caller.
    const Json bad[] = {
        Json{{"name", "show_client_version_windows"}},                                       // not a list
        Json::array({"show_client_version_windows"}),                                          // not an object
        Json::array({{{"name", "show_client_version_windows"}, {"val", 110}}}),               // not text
        Json::array({{{"name", "show_client_version_windows"}, {"val", "1.2"}}}),              // two parts
    };
    for (const Json& data : bad) {
        SCOPED_TRACE(data.dump());
        backend.clearFaults();
        backend.fault({{"path", "/api/v2/config"}, {"json", {{"code", 0}, {"data", data}}}});
        // Unlike the failed call above, these answers carry code 0, and the error is thrown to the
        // caller instead of becoming a hidden section.
        EXPECT_ANY_THROW(await(ServerConfig::hideDownloadSections(QStringLiteral("1.2.3"))));
    }
    backend.clearFaults();
    backend.fault({{"path", "/api/v2/config"},
                   {"json", {{"code", 0}, {"data", Json::array({{{"name", "show_client_version_windows"}, {"val", "1.2"}}})}}}});
    // The loop accepts any exception; here the type and text for a version of two parts are pinned
    // down.
    try {
        await(ServerConfig::hideDownloadSections(QStringLiteral("1.2.3")));
        ADD_FAILURE() << "no error";
    } catch (const VersionCom::FormatError& e) {
        EXPECT_STREQ(e.what(), "Invalid version format");
    }
}

} // namespace
