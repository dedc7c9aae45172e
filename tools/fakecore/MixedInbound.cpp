/*
 * Accepts proxy clients on one port, works out from the first byte whether they speak SOCKS5 or
 * HTTP, and relays their bytes to the destination they ask for. Each client gets a ProxySession, a
 * state machine that buffers input until a handshake step is complete, connects to the remote side
 * and then passes data both ways. The sessions add what they relay to the Traffic object shared
 * through the inbound. A session deletes itself once its connections have ended.
 */
#include "MixedInbound.h"

#include "CoreLog.h"

#include <QHostAddress>
#include <QUrl>
#include <QtEndian>

MixedInbound::MixedInbound(QString tag, Traffic* traffic, QObject* parent)
    : QObject(parent), m_tag(std::move(tag)), m_traffic(traffic) {
    // One signal can stand for several waiting clients, hence the loop. The session is a child of
    // the inbound and needs no other owner.
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* client = m_server.nextPendingConnection()) new ProxySession(client, this);
    });
}

bool MixedInbound::listen(const QString& address, quint16 port, QString* error) {
    if (m_server.listen(QHostAddress(address), port)) return true;
    *error = QStringLiteral("listen tcp %1:%2: %3").arg(address).arg(port).arg(m_server.errorString());
    return false;
}

ProxySession::ProxySession(QTcpSocket* client, MixedInbound* inbound) : QObject(inbound), m_client(client), m_inbound(inbound) {
    // Makes the socket live and die with the session instead of with the server that created it.
    client->setParent(this);
    CoreLog::info(m_inbound->logPrefix() + QStringLiteral("inbound connection from %1:%2")
                                              .arg(client->peerAddress().toString())
                                              .arg(client->peerPort()));
    connect(client, &QTcpSocket::readyRead, this, &ProxySession::onClientData);
    // With a connected remote, the session first closes that side, which still sends what is
    // queued; the remote's own disconnected handler then finds the client gone and deletes the
    // session. Otherwise there is nothing to wait for.
    connect(client, &QTcpSocket::disconnected, this, [this] {
        if (m_upstream && m_upstream->state() == QAbstractSocket::ConnectedState) m_upstream->disconnectFromHost();
        else deleteLater();
    });
    // Bytes that arrived before readyRead was connected raise no new signal by themselves, so they
    // are picked up here.
    if (client->bytesAvailable() > 0) onClientData();
}

void ProxySession::onClientData() {
    if (!m_client) return;
    const QByteArray bytes = m_client->readAll();
    if (m_state == State::Relay) {
        sendUp(bytes);
        return;
    }
    m_buffer += bytes;
    process();
}

void ProxySession::process() {
    bool progressed = true;
    // One read may hold several handshake steps, so the loop goes on while a step completes. A
    // handler returns false when it needs more bytes, has failed or has handed over to the
    // connection attempt; incomplete input stays in m_buffer for the next read.
    while (progressed && !m_buffer.isEmpty()) {
        switch (m_state) {
        case State::Detect:
            // Both SOCKS versions open with their version number, while an HTTP method opens with
            // a letter. The byte is only looked at, not removed, since the handlers parse the
            // message from its start.
            if (quint8(m_buffer.at(0)) == 0x05) {
                m_kind = Kind::Socks;
                m_state = State::SocksGreeting;
            } else if (quint8(m_buffer.at(0)) == 0x04) {
                return fail({}, QStringLiteral("socks4 is not supported"));
            } else {
                m_state = State::HttpHeader;
            }
            break;
        case State::SocksGreeting: progressed = handleSocksGreeting(); break;
        case State::SocksRequest: progressed = handleSocksRequest(); break;
        case State::HttpHeader: progressed = handleHttpHeader(); break;
        default: return; // waiting for the remote side; the data stays buffered
        }
    }
}

bool ProxySession::handleSocksGreeting() {
    // The greeting is version, method count, then one byte per method: 05 01 00 is complete at 2 +
    // 1 = 3 bytes. Nothing is removed before it is complete, so a split greeting is parsed again
    // from the start.
    if (m_buffer.size() < 2) return false;
    const int methods = quint8(m_buffer.at(1));
    if (m_buffer.size() < 2 + methods) return false;
    const QByteArray offered = m_buffer.mid(2, methods);
    m_buffer.remove(0, 2 + methods);
    // Method 0 means no authentication, the one way in offered here; the reply 0xff tells the
    // client that none of its methods will do.
    if (!offered.contains('\x00')) {
        fail(QByteArray("\x05\xff", 2), QStringLiteral("socks5: no acceptable authentication method"));
        return false;
    }
    m_client->write(QByteArray("\x05\x00", 2));
    m_state = State::SocksRequest;
    return true;
}

bool ProxySession::handleSocksRequest() {
    // Five bytes are needed because a domain name carries its length in the byte at index 4. For
    // "example.com" that is 11, so the whole request takes 5 + 11 + 2 = 18 bytes, the last two
    // being the port.
    if (m_buffer.size() < 5) return false;
    const quint8 command = quint8(m_buffer.at(1));
    const quint8 addressType = quint8(m_buffer.at(3));
    int addressLength = 0;
    int offset = 4;
    if (addressType == 0x01) addressLength = 4;
    else if (addressType == 0x04) addressLength = 16;
    else if (addressType == 0x03) addressLength = quint8(m_buffer.at(4)), offset = 5;
    else {
        fail(QByteArray("\x05\x08\x00\x01\0\0\0\0\0\0", 10), QStringLiteral("socks5: unknown address type"));
        return false;
    }
    if (m_buffer.size() < offset + addressLength + 2) return false;
    const QByteArray raw = m_buffer.mid(offset, addressLength);
    const quint16 port = qFromBigEndian<quint16>(m_buffer.constData() + offset + addressLength);
    m_buffer.remove(0, offset + addressLength + 2);
    if (command != 0x01) {
        fail(QByteArray("\x05\x07\x00\x01\0\0\0\0\0\0", 10), QStringLiteral("socks5: only CONNECT is supported"));
        return false;
    }
    QString host;
    if (addressType == 0x03) host = QString::fromUtf8(raw);
    else if (addressType == 0x01) host = QHostAddress(qFromBigEndian<quint32>(raw.constData())).toString();
    else host = QHostAddress(reinterpret_cast<const quint8*>(raw.constData())).toString();
    // This moves the state to Connecting, so process() leaves its loop on the next turn and
    // anything behind the request waits in m_buffer.
    connectUpstream(host, port);
    return true;
}

bool ProxySession::handleHttpHeader() {
    const qsizetype end = m_buffer.indexOf("\r\n\r\n");
    if (end < 0) {
        // Without a limit, a client that never ends its header would make the buffer grow for as
        // long as it sends.
        if (m_buffer.size() > 64 * 1024) fail("HTTP/1.1 431 Request Header Fields Too Large\r\n\r\n", QStringLiteral("http: header too large"));
        return false;
    }
    // Splitting at the line feed leaves a carriage return on the lines, which the trimming below
    // takes off.
    const QList<QByteArray> lines = m_buffer.left(end).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    const QByteArray rest = m_buffer.mid(end + 4);
    m_buffer.clear();
    if (requestLine.size() != 3) {
        fail("HTTP/1.1 400 Bad Request\r\n\r\n", QStringLiteral("http: malformed request line"));
        return false;
    }
    const QByteArray method = requestLine.at(0);
    if (method == "CONNECT") {
        const QByteArray target = requestLine.at(1);
        const qsizetype colon = target.lastIndexOf(':');
        bool ok = false;
        const uint port = colon < 0 ? 0 : target.mid(colon + 1).toUInt(&ok);
        if (!ok || port == 0 || port > 65535) {
            fail("HTTP/1.1 400 Bad Request\r\n\r\n", QStringLiteral("http: bad CONNECT target"));
            return false;
        }
        QString host = QString::fromUtf8(target.left(colon));
        // An IPv6 target such as [::1]:443 has its host in brackets, which are not part of the
        // address.
        if (host.startsWith(QLatin1Char('['))) host = host.mid(1, host.size() - 2);
        m_kind = Kind::HttpConnect;
        m_buffer = rest; // a client may send its first bytes right behind the request
        connectUpstream(host, quint16(port));
        return false;
    }

    const QUrl url(QString::fromUtf8(requestLine.at(1)));
    if (!url.isValid() || url.scheme() != QStringLiteral("http") || url.host().isEmpty()) {
        fail("HTTP/1.1 400 Bad Request\r\n\r\n", QStringLiteral("http: not a proxy request"));
        return false;
    }
    // Forward in origin form; each client connection gets one remote connection, so the
    // request asks the server to close after answering.
    QByteArray path = url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    if (path.isEmpty()) path = "/";
    QByteArray request = method + ' ' + path + ' ' + requestLine.at(2) + "\r\n";
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        // Header names are compared in lower case because HTTP ignores their case. The headers
        // dropped below concern the link between client and proxy, and the old Connection header
        // would contradict the one appended after the loop.
        const QByteArray name = line.left(line.indexOf(':')).trimmed().toLower();
        if (line.isEmpty() || name == "proxy-connection" || name == "proxy-authorization" || name == "connection" || name == "keep-alive")
            continue;
        request += line + "\r\n";
    }
    request += "Connection: close\r\n\r\n";
    m_kind = Kind::HttpPlain;
    // The rewritten header and any body bytes already received are kept apart until the remote is
    // connected; onUpstreamConnected() sends them in that order.
    m_firstUpstreamBytes = request;
    m_buffer = rest;
    connectUpstream(url.host(), quint16(url.port(80)));
    return false;
}

void ProxySession::connectUpstream(const QString& host, quint16 port) {
    m_state = State::Connecting;
    m_destination = QStringLiteral("%1:%2").arg(host).arg(port);
    CoreLog::info(m_inbound->logPrefix() + QStringLiteral("inbound connection to ") + m_destination);
    m_upstream = new QTcpSocket(this);
    connect(m_upstream, &QTcpSocket::connected, this, &ProxySession::onUpstreamConnected);
    connect(m_upstream, &QTcpSocket::errorOccurred, this, &ProxySession::onUpstreamError);
    connect(m_upstream, &QTcpSocket::readyRead, this, &ProxySession::relayFromUpstream);
    connect(m_upstream, &QTcpSocket::disconnected, this, [this] {
        if (m_client && m_client->state() == QAbstractSocket::ConnectedState) m_client->disconnectFromHost();
        else deleteLater();
    });
    m_upstream->connectToHost(host, port);
}

void ProxySession::onUpstreamConnected() {
    if (!m_client) return closeBoth();
    // The client may send its payload once it has this success reply, so it is held back until the
    // remote is really connected. The zeros stand for an unspecified bound address and port. A
    // plain HTTP client gets no reply of its own, as the server's answer follows.
    if (m_kind == Kind::Socks) m_client->write(QByteArray("\x05\x00\x00\x01\0\0\0\0\0\0", 10));
    if (m_kind == Kind::HttpConnect) m_client->write("HTTP/1.1 200 Connection established\r\n\r\n");
    m_state = State::Relay;
    // The header has to go before the buffered body bytes. exchange() empties each buffer as it is
    // sent, so nothing goes out twice.
    if (!m_firstUpstreamBytes.isEmpty()) sendUp(std::exchange(m_firstUpstreamBytes, {}));
    if (!m_buffer.isEmpty()) sendUp(std::exchange(m_buffer, {}));
}

void ProxySession::onUpstreamError() {
    if (m_state == State::Relay) return; // the remote ended; `disconnected` winds the session down
    const QString reason = m_upstream->errorString();
    if (m_kind == Kind::Socks) fail(QByteArray("\x05\x05\x00\x01\0\0\0\0\0\0", 10), reason);
    else fail("HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n", reason);
}

void ProxySession::relayFromUpstream() {
    if (!m_upstream || !m_client) return;
    const QByteArray bytes = m_upstream->readAll();
    // Only bytes from the remote count here; handshake and error replies are written straight to
    // the client and stay out of the figures.
    m_inbound->traffic()->down += bytes.size();
    m_client->write(bytes);
}

void ProxySession::sendUp(const QByteArray& bytes) {
    if (!m_upstream || bytes.isEmpty()) return;
    // For plain HTTP the count covers the rewritten request, not the header as the client sent it.
    m_inbound->traffic()->up += bytes.size();
    m_upstream->write(bytes);
}

void ProxySession::fail(const QByteArray& reply, const QString& reason) {
    CoreLog::error(m_inbound->logPrefix() + QStringLiteral("connection %1: %2")
                                               .arg(m_destination.isEmpty() ? QStringLiteral("rejected") : QStringLiteral("to ") + m_destination, reason));
    // Once the state is Closing, process() handles no further client data, so a failed session
    // can't start a second attempt.
    m_state = State::Closing;
    if (m_client && !reply.isEmpty()) m_client->write(reply);
    closeBoth();
}

void ProxySession::closeBoth() {
    m_state = State::Closing;
    if (m_upstream) m_upstream->abort();
    // Unlike the abort() above, disconnectFromHost() first sends what is queued, so a reply
    // written by fail() still reaches the client. The client's disconnected handler then ends the
    // session.
    if (m_client && m_client->state() == QAbstractSocket::ConnectedState) m_client->disconnectFromHost();
    else deleteLater();
}
