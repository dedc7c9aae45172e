#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <functional>

class QTcpServer;
class QTcpSocket;

struct HttpRequest {
    QByteArray method;
    QString path;  // without the query
    QString query; // without the "?"
    QList<QPair<QByteArray, QByteArray>> headers; // as received, in order
    QByteArray body;

    QByteArray header(const QByteArray& name) const; // case-insensitive; empty when absent
    bool hasHeader(const QByteArray& name) const;
    QString queryItem(const QString& name) const;
};

struct HttpResponse {
    int status = 200;
    QByteArray contentType = "application/json; charset=utf-8";
    QByteArray body;
    int delayMs = 0;            // wait this long before answering
    bool dropConnection = false; // close without any answer
};

// A deliberately small HTTP/1.1 server for loopback use: one request per connection
// ("Connection: close"), bodies by Content-Length only.
class HttpServer : public QObject {
public:
    using Handler = std::function<HttpResponse(const HttpRequest&)>;

    HttpServer(Handler handler, QObject* parent = nullptr);
    bool listen(quint16 port); // loopback only
    quint16 port() const;

private:
    void onConnection();
    void onReadable(QTcpSocket* socket);
    static void send(QTcpSocket* socket, const HttpResponse& response);

    Handler m_handler;
    QTcpServer* m_server;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};
