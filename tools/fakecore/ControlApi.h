#pragma once

#include "CoreConfig.h"
#include "Traffic.h"

#include <QByteArray>
#include <QHash>
#include <QStringList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

// Ways the control API can be told to misbehave (see README.md).
struct ApiKnobs {
    int selectStatus = 204;       // status that answers a successful switch
    int refuseAllStatus = 0;      // when set, every call gets this status, whatever its key
    int delaySlowMs = 0;          // extra wait before the delay answer
    QStringList hangingMembers;   // members whose delay test never ends
    double timeScale = 1.0;       // applies to delay tests and traffic ticks, like the client's
    QString trafficChunks;        // "" (valid), "garbage" or "double"
    int trafficEndAfter = 0;      // end the stream after this many chunks (0: never)
    int trafficIntervalMs = 1000; // time between two traffic chunks
};

// The Clash-compatible REST control API: selector switch, group delay test, traffic stream.
class ControlApi : public QObject {
    Q_OBJECT
public:
    ControlApi(CoreConfig* config, Traffic* traffic, ApiKnobs knobs, QObject* parent = nullptr);
    bool listen(const QString& host, quint16 port, QString* error);

    CoreConfig* config() const { return m_config; }
    Traffic* traffic() const { return m_traffic; }
    const ApiKnobs& knobs() const { return m_knobs; }

private:
    QTcpServer m_server;
    CoreConfig* m_config;
    Traffic* m_traffic;
    ApiKnobs m_knobs;
};

// One client connection of the control API; requests may follow each other (keep-alive)
// until a traffic stream takes the connection over.
class ApiConnection : public QObject {
    Q_OBJECT
public:
    ApiConnection(QTcpSocket* socket, ControlApi* api);

private:
    struct Request {
        QByteArray method;
        QString path;
        QByteArray query;
        QHash<QByteArray, QByteArray> headers; // lower-case names
        QByteArray body;
    };

    void onData();
    void dispatch(const Request& request);
    void selectOutbound(const QString& group, const Request& request);
    void showProxy(const QString& tag);
    void groupDelay(const QString& group, const Request& request);
    void startTraffic();
    void trafficTick();
    void respond(int status, const QByteArray& body, const QByteArray& contentType = "application/json");
    void respondMessage(int status, const QString& message);

    QPointer<QTcpSocket> m_socket;
    ControlApi* m_api;
    QByteArray m_buffer;
    bool m_closeAfterResponse = false;
    bool m_busy = false; // a delayed answer is pending; later requests wait in the buffer
    // traffic stream
    QTimer m_tick;
    qint64 m_lastUp = 0;
    qint64 m_lastDown = 0;
    int m_chunksSent = 0;
};
