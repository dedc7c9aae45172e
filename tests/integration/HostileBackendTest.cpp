// A backend and a host-list server that misbehave on purpose: what they send must end in the
// usual failure path, never in a crash or a start-up that waits for good.
#include "ApiHostProvider.h"
#include "AppSettings.h"
#include "HttpUtils.h"
#include "ScriptedHttpServer.h"
#include "ServiceRegistry.h"
#include "SpUtil.h"
#include "TestSupport.h"
#include "Timing.h"

#include <gtest/gtest.h>

using TestSupport::await;
using TestSupport::ScriptedHttpServer;

// An answer nested deep enough to overflow the stack when it is copied, logged or printed (a
// profile answer like this used to end the client at every start) is refused like any answer
// that is not an envelope.
TEST(HostileBackendTest, DeeplyNestedAnswersEndInTheFailureEnvelope) {
    await(SpUtil::getInstance());
    const int levels = 90'000;
    const QByteArray deep = R"({"code":0,"data":)" + QByteArray(levels, '[') + QByteArray(levels, ']') + "}";
    struct Case {
        const char* name;
        QByteArray statusLine;
        bool post;
    } cases[] = {
        {"a 2xx answer to a GET", "HTTP/1.1 200 OK", false},
        {"a 2xx answer to a POST", "HTTP/1.1 200 OK", true},
        {"a failed POST, whose answer is logged", "HTTP/1.1 500 Internal Server Error", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedHttpServer server({0, 0, c.statusLine, {deep}, 0});
        HttpUtils* http = ServiceRegistry::find<HttpUtils>();
        http->setBaseUrl(server.origin() + QStringLiteral("/api"));
        const BaseResponse answer = c.post ? await(http->post(QStringLiteral("/v1/auth/user"), Json{{"is_from_cn", false}}))
                                           : await(http->get(QStringLiteral("/v1/auth/user")));
        EXPECT_EQ(answer.code, BaseResponse::kFailureCode);
        EXPECT_TRUE(answer.data.is_null());
        EXPECT_EQ(server.requests(), 1);
    }
}

// The host file holds one address. A file far larger is not one (it would become the base URL
// and be logged whole with every request), and a file that trickles in must not hold start-up
// past its two one-second windows: both give the default base URL.
TEST(HostileBackendTest, AHostFileTooLargeOrTooSlowGivesTheDefaultBaseUrl) {
    Timing::setLimitScale(1.0); // the windows themselves are what is tested
    await(SpUtil::getInstance());
    qputenv("QUILLNET_API_BASE", "http://127.0.0.1:1/api");
    const QString fallback = AppSettings::apiBase();
    const QByteArray address = "http://127.0.0.1:2/api";
    struct Case {
        const char* name;
        ScriptedHttpServer::Script script;
        QString installed;
    } cases[] = {
        {"one address", {0, 0, "HTTP/1.1 200 OK", {address + "\n"}, 0}, QString::fromLatin1(address)},
        {"one address and a megabyte more", {0, 0, "HTTP/1.1 200 OK", {address + QByteArray(1024 * 1024, 'x')}, 0}, fallback},
        {"just over the size", {0, 0, "HTTP/1.1 200 OK", {address + QByteArray(ApiHostProvider::kMaxHostFileBytes, 'x')}, 0}, fallback},
        // Every piece comes well within the idle window; the whole takes twice the limit.
        {"a trickle", {0, 0, "HTTP/1.1 200 OK", ScriptedHttpServer::cut(address, 11), 400}, fallback},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedHttpServer server(c.script);
        qputenv("QUILLNET_HOST_FILE_URL", (server.origin() + QStringLiteral("/host_bl.txt")).toUtf8());
        ApiHostProvider::instance()->initialized = false;
        ApiHostProvider::instance()->host.reset();
        EXPECT_EQ(await(ApiHostProvider::init()), c.installed);
        EXPECT_EQ(ServiceRegistry::find<HttpUtils>()->baseUrl(), c.installed);
    }
}
