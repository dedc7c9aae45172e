#include "CommonRequest.h"
#include "DevBackend.h"
#include "HttpUtils.h"
#include "Overlay.h"
#include "ServiceRegistry.h"
#include "SpUtil.h"
#include "TestSupport.h"
#include "Timing.h"
#include "UserController.h"

#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

using TestSupport::await;
using TestSupport::DevBackend;

namespace {

const QString kNetworkToast = QStringLiteral("Network error, please try again");

int toastCount(const QString& text) { return int(ServiceRegistry::find<Overlay>()->toasts().count(text)); }

Json headersOf(const Json& request) { return request["headers"]; }

} // namespace

TEST(BackendClientTest, EveryTransportFailureGivesTheSameFailureEnvelope) {
    Timing::setScale(0.2); // 5 s time-outs take 1 s: a wide margin against a 1.2 s answer
    DevBackend backend;
    await(SpUtil::getInstance());
    HttpUtils* http = HttpUtils::getInstance(backend.apiBase());

    struct Case {
        const char* name;
        Json fault; // on /api/v2/config (GET) and /api/v1/device_code (POST); null: refused
        const char* postMessage; // the failure envelope's message after the POST
        bool timeOut;
    } cases[] = {
        {"refused", Json(), "", false},
        {"6 s answer", {{"delay_ms", Timing::scaled(6000)}}, "", true},
        {"500 with a text body", {{"status", 500}, {"body", "upstream down"}}, "upstream down", false},
        {"500 with a JSON body", {{"status", 502}, {"json", {{"code", 1}}}}, "upstream down", false},
        {"200 not JSON", {{"body", "<html>maintenance</html>"}, {"content_type", "text/html"}}, "<html>maintenance</html>", false},
        {"200 string code", {{"json", {{"code", "0"}, {"message", "ok"}}}}, "<html>maintenance</html>", false},
        {"200 number message", {{"json", {{"code", 0}, {"message", 5}}}}, "<html>maintenance</html>", false},
        {"200 array", {{"json", Json::array({1, 2})}}, "<html>maintenance</html>", false},
        {"dropped connection", {{"close", true}}, "<html>maintenance</html>", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.clearFaults();
        if (c.fault.is_null()) {
            HttpUtils::getInstance(QStringLiteral("http://127.0.0.1:1/api"));
        } else {
            HttpUtils::getInstance(backend.apiBase());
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
        EXPECT_FALSE(ServiceRegistry::find<Overlay>()->loading());
        const QString messageBeforePost = http->failureResponse().message;
        EXPECT_EQ(got.message, messageBeforePost); // a GET never changes it

        ServiceRegistry::find<Overlay>()->showLoading();
        const BaseResponse posted = await(http->post(QStringLiteral("/v1/device_code"), Json{{"email", "a@b.c"}}));
        EXPECT_EQ(posted.code, 99999);
        EXPECT_EQ(posted.message, QString::fromUtf8(c.postMessage));
        EXPECT_TRUE(posted.data.is_null());
        EXPECT_FALSE(ServiceRegistry::find<Overlay>()->loading());

        EXPECT_EQ(toastCount(kNetworkToast) - toastsBefore, c.timeOut ? 2 : 0);
    }
}

TEST(BackendClientTest, RepliesReachTheCallerWhateverTheirCode) {
    DevBackend backend;
    await(SpUtil::getInstance());
    HttpUtils::getInstance(backend.apiBase());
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
    HttpUtils::getInstance(backend.apiBase());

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

namespace {

// A self-signed certificate for 127.0.0.1, made on the spot.
struct SelfSigned {
    QSslCertificate certificate;
    QSslKey key;
};

SelfSigned makeSelfSigned() {
    EVP_PKEY* pkey = EVP_EC_gen("P-256");
    X509* x509 = X509_new();
    X509_set_version(x509, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x509), 4242);
    X509_gmtime_adj(X509_getm_notBefore(x509), -3600);
    X509_gmtime_adj(X509_getm_notAfter(x509), 24 * 3600);
    X509_set_pubkey(x509, pkey);
    X509_NAME* name = X509_get_subject_name(x509);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(x509, name);
    // Its own issuer, so it can also serve as the trust anchor of the control case below.
    for (auto [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"}, {NID_basic_constraints, "critical,CA:TRUE"},
                              {NID_key_usage, "critical,digitalSignature,keyCertSign"}}) {
        X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, nullptr, nid, value);
        X509_add_ext(x509, extension, -1);
        X509_EXTENSION_free(extension);
    }
    X509_sign(x509, pkey, EVP_sha256());

    BIO* certBio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(certBio, x509);
    BIO* keyBio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(keyBio, pkey, nullptr, nullptr, 0, nullptr, nullptr);
    auto read = [](BIO* bio) {
        char* data = nullptr;
        const long size = BIO_get_mem_data(bio, &data);
        return QByteArray(data, int(size));
    };
    SelfSigned result{QSslCertificate(read(certBio)), QSslKey(read(keyBio), QSsl::Ec)};
    BIO_free(certBio);
    BIO_free(keyBio);
    X509_free(x509);
    EVP_PKEY_free(pkey);
    return result;
}

// Answers every request with a success envelope over TLS.
class TlsServer : public QTcpServer {
public:
    explicit TlsServer(SelfSigned identity) : m_identity(std::move(identity)) { listen(QHostAddress::LocalHost); }
    int handshakes = 0;

protected:
    void incomingConnection(qintptr descriptor) override {
        auto* socket = new QSslSocket(this);
        socket->setSocketDescriptor(descriptor);
        socket->setLocalCertificate(m_identity.certificate);
        socket->setPrivateKey(m_identity.key);
        connect(socket, &QSslSocket::encrypted, this, [this] { ++handshakes; });
        connect(socket, &QSslSocket::readyRead, socket, [socket] {
            if (!socket->readAll().contains("\r\n\r\n")) return;
            const QByteArray body = R"({"code":0,"message":"over tls"})";
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                          QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
            socket->disconnectFromHost();
        });
        connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        socket->startServerEncryption();
    }

private:
    SelfSigned m_identity;
};

} // namespace

TEST(BackendClientTest, ServerCertificatesAreVerified) {
    await(SpUtil::getInstance());
    const SelfSigned identity = makeSelfSigned();
    ASSERT_FALSE(identity.certificate.isNull());
    TlsServer server(identity);
    ASSERT_TRUE(server.isListening());
    HttpUtils* http = HttpUtils::getInstance(QStringLiteral("https://127.0.0.1:%1/api").arg(server.serverPort()));

    EXPECT_EQ(await(http->get(QStringLiteral("/v2/config"))).code, 99999);
    EXPECT_EQ(await(http->post(QStringLiteral("/v1/login"), Json{{"account", "x"}})).code, 99999);
    EXPECT_EQ(server.handshakes, 0);

    // The same kind of server is reachable once its certificate is trusted: the refusal above was
    // the certificate check and nothing else. (A second server: the client keeps its connection
    // settings per host and port.)
    QSslConfiguration trusted = QSslConfiguration::defaultConfiguration();
    trusted.addCaCertificate(identity.certificate);
    QSslConfiguration::setDefaultConfiguration(trusted);
    TlsServer trustedServer(identity);
    HttpUtils::getInstance(QStringLiteral("https://127.0.0.1:%1/api").arg(trustedServer.serverPort()));
    const BaseResponse ok = await(http->get(QStringLiteral("/v2/config")));
    EXPECT_EQ(ok.code, 0);
    EXPECT_EQ(ok.message, QStringLiteral("over tls"));
}
