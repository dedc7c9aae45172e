#include "CommonRequest.h"
#include "DevBackend.h"
#include "HttpUtils.h"
#include "Overlay.h"
#include "ScriptedHttpServer.h"
#include "ServiceRegistry.h"
#include "SpUtil.h"
#include "TestSupport.h"
#include "Timing.h"
#include "UserController.h"

#include <gtest/gtest.h>

using TestSupport::await;
using TestSupport::DevBackend;
using TestSupport::makeSelfSigned;
using TestSupport::ScriptedHttpServer;
using TestSupport::SelfSigned;
using TestSupport::trust;

namespace {

const QString kNetworkToast = QStringLiteral("Network error, please try again");

int toastCount(const QString& text) { return int(ServiceRegistry::find<Overlay>()->toasts().count(text)); }

Json headersOf(const Json& request) { return request["headers"]; }

} // namespace

// Each failure says only what its own server said: a refusal in words of its own, never a reply
// that is no envelope (raw JSON, a page), and never what an earlier failure said.
TEST(BackendClientTest, EveryTransportFailureGivesAFailureEnvelopeOfItsOwn) {
    Timing::setLimitScale(0.2); // 5 s time-outs take 1 s: a wide margin against a 1.2 s answer
    DevBackend backend;
    await(SpUtil::getInstance());
    HttpUtils* http = ServiceRegistry::find<HttpUtils>();
    http->setBaseUrl(backend.apiBase());

    struct Case {
        const char* name;
        Json fault; // on /api/v2/config (GET) and /api/v1/device_code (POST); null: refused
        const char* postMessage; // the failure envelope's message after the POST
        bool timeOut;
    } cases[] = {
        {"500 with a text body", {{"status", 500}, {"body", "upstream down"}}, "upstream down", false},
        {"refused", Json(), "", false},
        {"6 s answer", {{"delay_ms", Timing::limit(6000)}}, "", true},
        {"500 with a JSON body", {{"status", 502}, {"json", {{"code", 1}}}}, "", false},
        {"200 not JSON", {{"body", "<html>maintenance</html>"}, {"content_type", "text/html"}}, "", false},
        {"200 cut short", {{"body", R"({"code":0,"message":"al)"}}, "", false},
        {"200 string code", {{"json", {{"code", "0"}, {"message", "ok"}}}}, "", false},
        {"200 number message", {{"json", {{"code", 0}, {"message", 5}}}}, "", false},
        {"200 array", {{"json", Json::array({1, 2})}}, "", false},
        {"dropped connection", {{"close", true}}, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.clearFaults();
        if (c.fault.is_null()) {
            ServiceRegistry::find<HttpUtils>()->setBaseUrl(QStringLiteral("http://127.0.0.1:1/api"));
        } else {
            ServiceRegistry::find<HttpUtils>()->setBaseUrl(backend.apiBase());
            for (const char* path : {"/api/v2/config", "/api/v1/device_code"}) {
                Json fault = c.fault;
                fault["path"] = path;
                backend.fault(fault);
            }
        }
        const int toastsBefore = toastCount(kNetworkToast);

        ServiceRegistry::find<Overlay>()->showLoading();
        const BaseResponse got = await(http->get(QStringLiteral("/v2/config")));
        EXPECT_EQ(got.code, 99999);
        EXPECT_EQ(got.message, QString()); // a GET never reads a message from a failure
        EXPECT_FALSE(ServiceRegistry::find<Overlay>()->loading());

        ServiceRegistry::find<Overlay>()->showLoading();
        const BaseResponse posted = await(http->post(QStringLiteral("/v1/device_code"), Json{{"email", "a@b.c"}}));
        EXPECT_EQ(posted.code, 99999);
        EXPECT_EQ(posted.message, QString::fromUtf8(c.postMessage));
        EXPECT_TRUE(posted.data.is_null());
        EXPECT_FALSE(ServiceRegistry::find<Overlay>()->loading());

        EXPECT_EQ(toastCount(kNetworkToast) - toastsBefore, c.timeOut ? 2 : 0);
    }
}

// A POST goes out once: when the connection drops before the answer, the call fails rather
// than being sent again behind the caller's back (a second code mailed, a second session).
TEST(BackendClientTest, APostIsNeverSentTwice) {
    DevBackend backend;
    await(SpUtil::getInstance());
    HttpUtils* http = ServiceRegistry::find<HttpUtils>();
    http->setBaseUrl(backend.apiBase());
    for (const char* path : {"/v1/login", "/v1/register", "/v1/auth/user/bind", "/v1/device_code", "/v1/auth/logout/x"}) {
        SCOPED_TRACE(path);
        const QString api = QStringLiteral("/api") + QString::fromLatin1(path);
        backend.fault({{"path", toStd(api)}, {"close", true}, {"count", 1}});
        EXPECT_EQ(await(http->post(QString::fromLatin1(path), Json{{"email", "a@b.c"}})).code, 99999);
        TestSupport::spin(200);
        EXPECT_EQ(backend.count(api), 1);
        // The next call is a new one and goes through.
        EXPECT_NE(await(http->post(QString::fromLatin1(path), Json{{"email", "a@b.c"}})).code, 99999);
        EXPECT_EQ(backend.count(api), 2);
    }
}

TEST(BackendClientTest, RepliesReachTheCallerWhateverTheirCode) {
    DevBackend backend;
    await(SpUtil::getInstance());
    ServiceRegistry::find<HttpUtils>()->setBaseUrl(backend.apiBase());
    backend.fault({{"path", "/api/v2/config"}, {"json", {{"message", "x"}}}, {"count", 1}});
    const BaseResponse noCode = await(CommonRequest::getConfig());
    EXPECT_EQ(noCode.code, 0);
    EXPECT_EQ(noCode.message, QStringLiteral("x"));
    EXPECT_TRUE(noCode.data.is_null());

    backend.fault({{"path", "/api/v2/config"}, {"code", 4321}, {"message", "refused"}, {"count", 1}});
    const BaseResponse refused = await(CommonRequest::getConfig());
    EXPECT_EQ(refused.code, 4321);
    EXPECT_EQ(refused.message, QStringLiteral("refused"));

    const BaseResponse settings = await(CommonRequest::getConfig());
    EXPECT_EQ(settings.code, 0);
    ASSERT_TRUE(settings.data.is_array());
}

TEST(BackendClientTest, HeadersFollowTheStoredValuesAndTheSession) {
    DevBackend backend;
    await(SpUtil::getInstance());
    ServiceRegistry::find<HttpUtils>()->setBaseUrl(backend.apiBase());

    // A fresh installation: no identifier yet, no session, no language, no version.
    await(CommonRequest::getConfig());
    Json first = headersOf(backend.requests(QStringLiteral("/api/v2/config")).back());
    EXPECT_EQ(first["X-CLIENT-PLATFORM"], "Windows");
    EXPECT_EQ(first["Content-Type"], "application/json");
    ASSERT_TRUE(first.contains("X-Device-Id"));
    EXPECT_EQ(first["X-Device-Id"], "");
    for (const char* absent : {"Authorization", "Content-Language", "Cookie", "X-CLIENT-VERSION"})
        EXPECT_FALSE(first.contains(absent)) << absent;

    // That request started the creation of the identifier; the next one carries it.
    const QString deviceId = SpUtil::getData<QString>(QStringLiteral("tandem_uuid"), QString());
    ASSERT_EQ(deviceId.size(), 36);
    EXPECT_EQ(deviceId, deviceId.toLower());
    await(SpUtil::setData(QStringLiteral("lan"), QStringLiteral("zh_CN")));
    await(SpUtil::setData(QStringLiteral("version"), QStringLiteral("1.2.3")));
    await(CommonRequest::getConfig());
    Json second = headersOf(backend.requests(QStringLiteral("/api/v2/config")).back());
    EXPECT_EQ(second["X-Device-Id"], toStd(deviceId));
    EXPECT_EQ(second["Content-Language"], "zh_CN");
    EXPECT_EQ(second["Cookie"], "i18n=zh_CN; dark_mode=1");
    EXPECT_EQ(second["X-CLIENT-VERSION"], "1.2.3");
    EXPECT_FALSE(second.contains("Authorization"));

    // After the device sign-in every request carries the bare token.
    auto* controller = ServiceRegistry::put(new UserController(qApp));
    await(controller->init());
    ASSERT_TRUE(TestSupport::waitUntil([&] { return controller->isLogin(); }));
    await(CommonRequest::getConfig());
    Json third = headersOf(backend.requests(QStringLiteral("/api/v2/config")).back());
    EXPECT_EQ(third["Authorization"], toStd(controller->authorization()));
    EXPECT_FALSE(controller->authorization().isEmpty());
}

TEST(BackendClientTest, ServerCertificatesAreVerified) {
    await(SpUtil::getInstance());
    const SelfSigned identity = makeSelfSigned();
    ASSERT_FALSE(identity.certificate.isNull());
    const ScriptedHttpServer::Script script{0, 0, "HTTP/1.1 200 OK", {R"({"code":0,"message":"over tls"})"}, 0};
    ScriptedHttpServer server(script, identity);
    ASSERT_TRUE(server.isListening());
    HttpUtils* http = ServiceRegistry::find<HttpUtils>();
    http->setBaseUrl(server.origin() + QStringLiteral("/api"));

    EXPECT_EQ(await(http->get(QStringLiteral("/v2/config"))).code, 99999);
    EXPECT_EQ(await(http->post(QStringLiteral("/v1/login"), Json{{"account", "x"}})).code, 99999);
    EXPECT_EQ(server.requests(), 0);

    // The same kind of server is reachable once its certificate is trusted: the refusal above was
    // the certificate check and nothing else. (A second server: the client keeps its connection
    // settings per host and port.)
    trust(identity);
    ScriptedHttpServer trustedServer(script, identity);
    http->setBaseUrl(trustedServer.origin() + QStringLiteral("/api"));
    const BaseResponse ok = await(http->get(QStringLiteral("/v2/config")));
    EXPECT_EQ(ok.code, 0);
    EXPECT_EQ(ok.message, QStringLiteral("over tls"));
}

// Each window is an idle limit; the whole exchange has a generous limit of its own, so that an
// answer that trickles in (a byte now and then) cannot hold a caller for good.
TEST(BackendClientTest, ConnectingSendingAndReceivingEachHaveTheirWindowAndTheWholeHasALimit) {
    Timing::setLimitScale(0.2); // the 5 s windows take 1 s
    await(SpUtil::getInstance());
    const SelfSigned identity = makeSelfSigned();
    trust(identity);
    const int window = Timing::limit(Timing::kHttpTimeout);
    const QByteArray envelope = R"({"code":0,"message":")" + QByteArray(4000, 'x') + R"("})";
    using Script = ScriptedHttpServer::Script;

    struct Case {
        const char* name;
        Script script;
        bool tls;
        int code;      // 0: the envelope arrived; 99999: the failure envelope
        bool timedOut; // and the user was told of a network error
    } cases[] = {
        {"a slow handshake, then a slow answer, each within its window",
         {window * 6 / 10, window * 6 / 10, "HTTP/1.1 200 OK", {envelope}, 0}, true, 0, false},
        {"a handshake that never ends", {-1, 0, "HTTP/1.1 200 OK", {envelope}, 0}, true, 99999, true},
        {"thinking longer than the window", {0, window * 3 / 2, "HTTP/1.1 200 OK", {envelope}, 0}, false, 99999, true},
        {"an answer that keeps arriving for four windows",
         {0, 0, "HTTP/1.1 200 OK", ScriptedHttpServer::cut(envelope, 9), window / 2}, false, 0, false},
        // Eight windows, each piece within one: past the limit of the whole, six windows.
        {"an answer that trickles in past the limit of the whole",
         {0, 0, "HTTP/1.1 200 OK", ScriptedHttpServer::cut(envelope, 17), window / 2},
         false, 99999, true},
        {"an answer that stops halfway", {0, 0, "HTTP/1.1 200 OK", ScriptedHttpServer::cut(envelope, 2), window * 3 / 2},
         false, 99999, true},
        {"a gateway whose words say time out", {0, 0, "HTTP/1.1 504 Gateway time out", {"{}"}, 0}, false, 99999, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedHttpServer server(c.script, c.tls ? std::optional(identity) : std::nullopt);
        HttpUtils* http = ServiceRegistry::find<HttpUtils>();
        http->setBaseUrl(server.origin() + QStringLiteral("/api"));
        const int toastsBefore = toastCount(kNetworkToast);
        EXPECT_EQ(await(http->get(QStringLiteral("/v2/config"))).code, c.code);
        EXPECT_EQ(toastCount(kNetworkToast) - toastsBefore, c.timedOut ? 1 : 0);
    }
}
