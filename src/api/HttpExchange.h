#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QString>

#include <QCoroTask>

#include <memory>

// How long each stage of one HTTP exchange may go without progress, in nominal milliseconds
// (see Timing::limit); 0 leaves a stage unlimited. Connecting (name lookup, connection, TLS
// handshake), sending and receiving are separate windows, so a slow handshake never eats into
// the time the server may think. Sending and receiving are measured between pieces: an answer
// that keeps arriving is never cut off, however large, unless `totalMs` caps the whole
// exchange. Where the transport does not report the end of a stage (HTTP/2 has no "request
// sent"), the window of that stage runs on until the next one begins. `maxBodyBytes` (0: no
// limit) fails an answer whose body grows beyond it; no more than that is ever held.
struct HttpTimeouts {
    int connectMs = 0;
    int sendMs = 0;
    int receiveMs = 0;
    int totalMs = 0;
    qint64 maxBodyBytes = 0;
};

// What became of one exchange.
struct HttpResult {
    int status = 0; // 0 when no HTTP answer arrived
    QByteArray body;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QString errorText; // the transport's words, which window ran out, or that the answer was too large
    bool timedOut = false;
    bool tooLarge = false;

    bool ok() const { return error == QNetworkReply::NoError && status >= 200 && status < 300; }
};

// Owns a network object (a manager, a reply) and deletes it later, on the event loop: never
// while one of its own signals runs.
struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};
template <class T>
using LaterDeleted = std::unique_ptr<T, DeleteLater>;

namespace HttpExchange {

// Waits for `reply`, just created by a manager, under `limits` and hands back its outcome. It
// takes the reply over and deletes it later, never from inside one of the reply's own signals.
// The caller resumes on a later turn of the event loop, never inside a signal of the reply:
// an abort emits `finished` from within abort(), and a caller that ran on from there and freed
// the reply or its manager would pull them from under abort(). Never throws.
QCoro::Task<HttpResult> finish(QNetworkReply* reply, HttpTimeouts limits);

} // namespace HttpExchange
