#pragma once

#include "Json.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>

class QProcess;

namespace TestSupport {

// The stand-in backend (build/bin/quillnet-devbackend) as a child process of one test: started
// on a free loopback port, killed when the object goes. By default it points the client at
// itself (backend API, host file and the four geolocation services, through the same
// environment variables a development run uses), so create it before the client's first
// request. The helpers wait synchronously and are for tests only.
class DevBackend {
public:
    explicit DevBackend(QStringList extraArgs = {}, bool pointClientHere = true);
    ~DevBackend();
    DevBackend(const DevBackend&) = delete;
    DevBackend& operator=(const DevBackend&) = delete;

    int port() const { return m_port; }
    QString origin() const; // http://127.0.0.1:<port>
    QString apiBase() const; // origin + "/api"
    // Sets QUILLNET_API_BASE, QUILLNET_HOST_FILE_URL and QUILLNET_GEO_* to this backend.
    void pointClientHere() const;

    // Makes requests to `spec["path"]` misbehave; see tools/devbackend/README.md for the keys
    // (delay_ms, status, body, content_type, json, code, message, count, close).
    void fault(const Json& spec);
    void clearFaults();

    // Requests received, oldest first: [{"method", "path", "query", "headers", "body"}]. With a
    // path, only those to it (a trailing "*" matches a prefix).
    Json requests(const QString& path = {});
    int count(const QString& path);
    void clearRequests();

    QString mailCode(const QString& email);
    void deleteAccount(const Json& which); // {"account": ...} or {"token": ...}
    void setHostFile(const QString& text);
    void setCountry(const QString& code);
    Json state(); // accounts and their sessions

    struct Reply {
        int status = 0;
        QByteArray body;
        Json json() const; // null when the body is not JSON
    };
    // Any call as a client other than the one under test (another device, say). `path` is from
    // the origin ("/api/v1/login").
    Reply call(const QByteArray& method, const QString& path, const Json& body = Json(),
               const QList<QPair<QByteArray, QByteArray>>& headers = {});

    // What the backend printed after its first line (mailed codes, for instance).
    QStringList output();

private:
    std::unique_ptr<QProcess> m_process;
    int m_port = 0;
    QString m_output;
};

} // namespace TestSupport
