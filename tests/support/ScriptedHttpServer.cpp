/*
 * Makes a throwaway TLS identity and plays a scripted HTTP answer over loopback, with or without
 * TLS. A new connection waits for its take-up time, then becomes a socket that collects the
 * request's head; once that is complete, timers send the answer's head, the body pieces and the
 * disconnect. Everything runs on the event loop of the server's thread, so a test has to keep that
 * loop running. The answer's timers belong to the socket and end with it when a client leaves
 * early.
 */
#include "ScriptedHttpServer.h"

#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

namespace TestSupport {

SelfSigned makeSelfSigned() {
    EVP_PKEY* pkey = EVP_EC_gen("P-256");
    X509* x509 = X509_new();
    // Versions count from zero, so 2 means X.509 v3, which the extensions below need.
    X509_set_version(x509, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x509), 4242);
    X509_gmtime_adj(X509_getm_notBefore(x509), -3600);
    X509_gmtime_adj(X509_getm_notAfter(x509), 24 * 3600);
    X509_set_pubkey(x509, pkey);
    X509_NAME* name = X509_get_subject_name(x509);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    // The issuer is a copy of the subject, so the CN has to be in the name before this call.
    X509_set_issuer_name(x509, name);
    // The IP entry is what a client matches when it connects by address; CA:TRUE and keyCertSign
    // let the same certificate act as its own issuer.
    for (auto [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"}, {NID_basic_constraints, "critical,CA:TRUE"},
                              {NID_key_usage, "critical,digitalSignature,keyCertSign"}}) {
        X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, nullptr, nid, value);
        // X509_add_ext stores a copy, so this one is still ours to free.
        X509_add_ext(x509, extension, -1);
        X509_EXTENSION_free(extension);
    }
    // The signature covers every field set above, so signing comes last.
    X509_sign(x509, pkey, EVP_sha256());

    BIO* certBio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(certBio, x509);
    BIO* keyBio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(keyBio, pkey, nullptr, nullptr, 0, nullptr, nullptr);
    auto read = [](BIO* bio) {
        char* data = nullptr;
        // data points into the BIO's own memory; the QByteArray copies it, which lets the BIOs be
        // freed once both have been read.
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

void trust(const SelfSigned& identity) {
    QSslConfiguration trusted = QSslConfiguration::defaultConfiguration();
    // Added to a copy of the default configuration, so the authorities already there stay trusted.
    trusted.addCaCertificate(identity.certificate);
    QSslConfiguration::setDefaultConfiguration(trusted);
}

ScriptedHttpServer::ScriptedHttpServer(Script script, std::optional<SelfSigned> tls)
    : m_script(std::move(script)), m_tls(std::move(tls)) {
    // No port is given, so the system picks a free one and servers of parallel tests do not
    // collide; origin() reads it back.
    listen(QHostAddress::LocalHost);
}

QString ScriptedHttpServer::origin() const {
    return QStringLiteral("%1://127.0.0.1:%2").arg(m_tls ? QStringLiteral("https") : QStringLiteral("http")).arg(serverPort());
}

QList<QByteArray> ScriptedHttpServer::cut(const QByteArray& text, int count) {
    QList<QByteArray> pieces;
    // Rounded up, so count is an upper bound: 10 bytes in 4 give 3, 3, 3 and 1, but 5 bytes in 4
    // give only 2, 2 and 1. Empty text gives no pieces; count must be at least 1.
    const qsizetype size = (text.size() + count - 1) / count;
    for (qsizetype at = 0; at < text.size(); at += size) pieces << text.mid(at, size);
    return pieces;
}

void ScriptedHttpServer::incomingConnection(qintptr descriptor) {
    // The connection waits in the kernel, with whatever the client sent, until it is taken up.
    if (m_script.takeUpAfterMs < 0) return;
    QTimer::singleShot(m_script.takeUpAfterMs, this, [this, descriptor] { takeUp(descriptor); });
}

void ScriptedHttpServer::takeUp(qintptr descriptor) {
    auto* socket = new QSslSocket(this);
    socket->setSocketDescriptor(descriptor);
    connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    // Shared by the handler's calls, because a request's head may arrive over several readyRead
    // signals.
    auto head = std::make_shared<QByteArray>();
    connect(socket, &QSslSocket::readyRead, socket, [this, socket, head] {
        if (head->contains("\r\n\r\n")) return; // answered already or answering
        *head += socket->readAll();
        if (!head->contains("\r\n\r\n")) return;
        // Reached once per connection, when the blank line that ends the head has come; a request
        // body is not waited for.
        ++m_requests;
        QTimer::singleShot(m_script.answerAfterMs, socket, [this, socket] {
            qsizetype length = 0;
            for (const QByteArray& piece : m_script.pieces) length += piece.size();
            socket->write(m_script.statusLine + "\r\nContent-Type: application/json\r\nContent-Length: " +
                          QByteArray::number(length) + "\r\nConnection: close\r\n\r\n");
            // Each piece at its own time; the last one ends the connection.
            const qsizetype count = m_script.pieces.size();
            // One step more than there are pieces: 3 pieces with a 20 ms gap are written at 0, 20
            // and 40 ms, and the connection closes at 60.
            for (qsizetype i = 0; i <= count; ++i) {
                QTimer::singleShot(int(i) * m_script.pieceGapMs, socket, [this, socket, i, count] {
                    if (i < count) socket->write(m_script.pieces[i]);
                    else socket->disconnectFromHost();
                });
            }
        });
    });
    if (m_tls) {
        // Certificate and key must be set before the handshake starts. Afterwards readyRead
        // delivers decrypted bytes, so the handler above serves both protocols.
        socket->setLocalCertificate(m_tls->certificate);
        socket->setPrivateKey(m_tls->key);
        socket->startServerEncryption();
    }
}

} // namespace TestSupport
