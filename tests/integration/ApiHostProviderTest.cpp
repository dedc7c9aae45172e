#include "ApiHostProvider.h"
#include "AppSettings.h"
#include "CommonRequest.h"
#include "DevBackend.h"
#include "HttpUtils.h"
#include "ScriptedHttpServer.h"
#include "ServiceRegistry.h"
#include "SpUtil.h"
#include "TestSupport.h"
#include "Timing.h"

#include <gtest/gtest.h>

using TestSupport::await;
using TestSupport::DevBackend;
using TestSupport::ScriptedHttpServer;

namespace {
// The provider resolves once per process; each case here starts it afresh.
QString resolveAgain() {
    ApiHostProvider::instance()->initialized = false;
    ApiHostProvider::instance()->host.reset();
    return await(ApiHostProvider::init());
}
} // namespace

TEST(ApiHostProviderTest, HostFileContentIsInstalledTrimmedAndOnlyOnce) {
    Timing::setLimitScale(5.0); // the host file's one second is not what this test is about
    DevBackend backend;
    await(SpUtil::getInstance());
    qputenv("QUILLNET_API_BASE", "http://127.0.0.1:1/api"); // a default that would not answer
    backend.setHostFile(QStringLiteral(" \t") + backend.apiBase() + QStringLiteral(" \r\n"));

    EXPECT_EQ(await(ApiHostProvider::init()), backend.apiBase());
    EXPECT_EQ(ServiceRegistry::find<HttpUtils>()->baseUrl(), backend.apiBase());
    EXPECT_EQ(await(CommonRequest::getConfig()).code, 0); // the installed base URL is in use

    backend.setHostFile(QStringLiteral("http://elsewhere.invalid/api"));
    EXPECT_EQ(await(ApiHostProvider::init()), backend.apiBase());
    EXPECT_EQ(backend.count(QStringLiteral("/host_bl.txt")), 1);

    // The host file request is plain: none of the backend client's headers.
    const Json headers = backend.requests(QStringLiteral("/host_bl.txt")).front()["headers"];
    EXPECT_FALSE(headers.contains("X-CLIENT-PLATFORM"));
    EXPECT_FALSE(headers.contains("X-Device-Id"));
}

TEST(ApiHostProviderTest, AnyFailureToReadTheHostFileInstallsTheDefault) {
    Timing::setLimitScale(0.2); // the 1 s time-out takes 200 ms; the slow answer comes after 300 ms
    DevBackend backend;
    await(SpUtil::getInstance());
    const QString defaultBase = AppSettings::apiBase();
    ASSERT_EQ(defaultBase, backend.apiBase());

    struct Case {
        const char* name;
        Json fault; // on /host_bl.txt; null: nothing listens
    } cases[] = {
        {"404", {{"status", 404}, {"body", "404 page not found"}}},
        {"500", {{"status", 500}, {"body", "http://127.0.0.1:2/api"}}},
        {"204", {{"status", 204}}},
        {"blank", {{"body", " \n\t\n"}}},
        {"slower than 1 s", {{"delay_ms", Timing::limit(1500)}, {"body", "http://127.0.0.1:2/api"}}},
        {"dropped", {{"close", true}}},
        {"refused", Json()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.clearFaults();
        qputenv("QUILLNET_HOST_FILE_URL", (backend.origin() + QStringLiteral("/host_bl.txt")).toUtf8());
        if (c.fault.is_null()) {
            qputenv("QUILLNET_HOST_FILE_URL", "http://127.0.0.1:1/host_bl.txt");
        } else {
            Json fault = c.fault;
            fault["path"] = "/host_bl.txt";
            backend.fault(fault);
        }
        ServiceRegistry::find<HttpUtils>()->setBaseUrl(QStringLiteral("http://placeholder.invalid/api"));
        EXPECT_EQ(resolveAgain(), defaultBase);
        EXPECT_EQ(ServiceRegistry::find<HttpUtils>()->baseUrl(), defaultBase);
    }
}

TEST(ApiHostProviderTest, ConnectingAndReceivingTheHostFileHaveASecondEach) {
    Timing::setLimitScale(0.5); // the 1 s windows take 500 ms
    await(SpUtil::getInstance());
    const TestSupport::SelfSigned identity = TestSupport::makeSelfSigned();
    TestSupport::trust(identity);
    const int second = Timing::limit(Timing::kHostFileTimeout);
    const QString fromFile = QStringLiteral("http://127.0.0.1:9/api");
    const QString defaultBase = AppSettings::apiBase();

    struct Case {
        const char* name;
        ScriptedHttpServer::Script script;
        QString installed;
    } cases[] = {
        {"a slow handshake and a slow answer, each within its second",
         {second * 6 / 10, second * 6 / 10, "HTTP/1.1 200 OK", {fromFile.toUtf8()}, 0}, fromFile},
        // The time-out ends the request from inside the network layer, while it is still busy
        // with it: nothing of the request may be freed under it.
        {"an answer after three seconds", {0, 3 * second, "HTTP/1.1 200 OK", {fromFile.toUtf8()}, 0}, defaultBase},
        {"a handshake that never ends", {-1, 0, "HTTP/1.1 200 OK", {fromFile.toUtf8()}, 0}, defaultBase},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedHttpServer server(c.script, identity);
        qputenv("QUILLNET_HOST_FILE_URL", (server.origin() + QStringLiteral("/host_bl.txt")).toUtf8());
        EXPECT_EQ(resolveAgain(), c.installed);
        EXPECT_EQ(ServiceRegistry::find<HttpUtils>()->baseUrl(), c.installed);
    }
}
