#pragma once

#include "Traffic.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

// One local port that speaks HTTP proxy (plain requests and CONNECT) and SOCKS5, and forwards
// every connection directly to its destination, counting the bytes relayed.
class MixedInbound : public QObject {
    Q_OBJECT
public:
    MixedInbound(QString tag, Traffic* traffic, QObject* parent = nullptr);
    bool listen(const QString& address, quint16 port, QString* error);
    QString logPrefix() const { return QStringLiteral("inbound/mixed[%1]: ").arg(m_tag); }
    Traffic* traffic() const { return m_traffic; }

private:
    QTcpServer m_server;
    QString m_tag;
    Traffic* m_traffic;
};

// One accepted client connection, from the first byte to the end of the relay.
class ProxySession : public QObject {
    Q_OBJECT
public:
    ProxySession(QTcpSocket* client, MixedInbound* inbound);

private:
    enum class State { Detect, SocksGreeting, SocksRequest, HttpHeader, Connecting, Relay, Closing };

    void onClientData();
    void process();
    bool handleSocksGreeting();
    bool handleSocksRequest();
    bool handleHttpHeader();
    void connectUpstream(const QString& host, quint16 port);
    void onUpstreamConnected();
    void onUpstreamError();
    void relayFromUpstream();
    void sendUp(const QByteArray& bytes);
    void fail(const QByteArray& reply, const QString& reason);
    void closeBoth();

    enum class Kind { Unknown, Socks, HttpConnect, HttpPlain };

    QPointer<QTcpSocket> m_client;
    QPointer<QTcpSocket> m_upstream;
    MixedInbound* m_inbound;
    State m_state = State::Detect;
    Kind m_kind = Kind::Unknown;
    QByteArray m_buffer;
    QByteArray m_firstUpstreamBytes; // the rewritten plain HTTP request
    QString m_destination;
};
