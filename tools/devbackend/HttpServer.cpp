/*
 * Reads one HTTP request per loopback connection, passes it to the handler and writes back the
 * answer, then closes. Bytes gather in a buffer per socket until the headers and the declared body
 * are complete. An entry in that map means the request is still being received; removing it makes
 * later data on the socket go ignored. The handler runs directly on the event loop, and a delay it
 * asks for holds back only the sending.
 */
#include "HttpServer.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

namespace {
constexpr qsizetype kMaxRequest = 8 * 1024 * 1024;

QByteArray reason(int status) {
    switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 413: return "Payload Too Large";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}
} // namespace

QByteArray HttpRequest::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    return {};
}

bool HttpRequest::hasHeader(const QByteArray& name) const {
    for (const auto& header : headers)
        if (header.first.compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

QString HttpRequest::queryItem(const QString& name) const {
    return QUrlQuery(query).queryItemValue(name, QUrl::FullyDecoded);
}

HttpServer::HttpServer(Handler handler, QObject* parent)
    : QObject(parent), m_handler(std::move(handler)), m_server(new QTcpServer(this)) {
    connect(m_server, &QTcpServer::newConnection, this, &HttpServer::onConnection);
}

// With port 0 the system picks a free port, which port() reports once listening has succeeded.
bool HttpServer::listen(quint16 port) { return m_server->listen(QHostAddress::LocalHost, port); }

quint16 HttpServer::port() const { return m_server->serverPort(); }

void HttpServer::onConnection() {
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        m_buffers.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void HttpServer::onReadable(QTcpSocket* socket) {
    auto it = m_buffers.find(socket);
    if (it == m_buffers.end()) return; // already answered
    QByteArray& buffer = *it;
    buffer += socket->readAll();
    // The limit covers headers and body together; exactly 8388608 bytes still pass.
    if (buffer.size() > kMaxRequest) {
        m_buffers.erase(it);
        send(socket, {413, "text/plain", "request too large\n"});
        return;
    }
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0) return;

    HttpRequest request;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
    if (start.size() < 2) {
        m_buffers.erase(it);
        send(socket, {400, "text/plain", "bad request line\n"});
        return;
    }
    request.method = start[0];
    const QByteArray target = start[1];
    const qsizetype q = target.indexOf('?');
    // The split at "?" comes before percent-decoding, so an encoded "?" stays in the path:
    // "/a%3Fb?x=1" gives path "/a?b" and query "x=1".
    request.path = QString::fromUtf8(QByteArray::fromPercentEncoding(q < 0 ? target : target.left(q)));
    request.query = q < 0 ? QString() : QString::fromUtf8(target.mid(q + 1));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0) request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    const qsizetype length = request.header("Content-Length").toLongLong();
    // The 4 is the blank line's "\r\n\r\n": with headerEnd 100 and a length of 20, the request is
    // complete at 124 bytes. A missing Content-Length reads as 0, meaning no body.
    if (buffer.size() < headerEnd + 4 + length) return; // the body is still coming
    request.body = buffer.mid(headerEnd + 4, length);
    m_buffers.erase(it);

    const HttpResponse response = m_handler(request);
    if (response.delayMs <= 0) {
        send(socket, response);
        return;
    }
    // The client may hang up during the wait, which deletes the socket; the QPointer then turns
    // null and the answer is discarded.
    QTimer::singleShot(response.delayMs, this, [socket = QPointer<QTcpSocket>(socket), response] {
        if (socket) send(socket, response);
    });
}

void HttpServer::send(QTcpSocket* socket, const HttpResponse& response) {
    if (!response.dropConnection) {
        QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reason(response.status) + "\r\n";
        head += "Content-Type: " + response.contentType + "\r\n";
        head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
        head += "Connection: close\r\n\r\n";
        socket->write(head + response.body);
    }
    // Qt closes only after pending writes have gone out, so the answer written above is not cut
    // off.
    socket->disconnectFromHost();
}
