#pragma once

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QTcpServer>

#include <optional>

namespace TestSupport {

// A self-signed certificate for 127.0.0.1, made on the spot; it is its own issuer, so it can
// also serve as a trust anchor.
struct SelfSigned {
    QSslCertificate certificate;
    QSslKey key;
};
SelfSigned makeSelfSigned();
// Makes this test process's clients trust `identity` from now on.
void trust(const SelfSigned& identity);

// A loopback HTTP server of one test that answers every request by a script: when it takes a
// connection up, how long it thinks, and how its answer arrives. With an identity it speaks
// TLS, and the handshake waits until the connection is taken up, so the client spends that
// time connecting. Times are real milliseconds.
class ScriptedHttpServer : public QTcpServer {
public:
    struct Script {
        int takeUpAfterMs = 0; // -1: never
        int answerAfterMs = 0; // once the request's head has arrived
        QByteArray statusLine = "HTTP/1.1 200 OK";
        QList<QByteArray> pieces; // the body, written one piece at a time
        int pieceGapMs = 0;
    };

    explicit ScriptedHttpServer(Script script, std::optional<SelfSigned> tls = std::nullopt);
    QString origin() const; // http(s)://127.0.0.1:<port>
    int requests() const { return m_requests; }

    // `text` cut into `count` pieces of about the same size.
    static QList<QByteArray> cut(const QByteArray& text, int count);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void takeUp(qintptr descriptor);

    Script m_script;
    std::optional<SelfSigned> m_tls;
    int m_requests = 0;
};

} // namespace TestSupport
