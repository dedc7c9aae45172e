#pragma once

#include "BaseResponse.h"
#include "Json.h"
#include "LogsInterceptors.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <QCoroTask>

#include <optional>

class QNetworkAccessManager;

// One request on its way through the interceptor.
struct RequestOptions {
    QString baseUrl;
    QString path; // relative to baseUrl, starts with "/"
    QByteArray method;
    std::optional<Json> body;
    QList<QPair<QByteArray, QByteArray>> headers; // in the order they were set

    void setHeader(const QByteArray& name, const QByteArray& value);
    QByteArray header(const QByteArray& name) const;
    bool hasHeader(const QByteArray& name) const;
};

// A failed exchange, as the interceptor's error hook sees it.
struct HttpFailure {
    enum class Kind { Connection, Timeout, Cancel, BadStatus, BadResponse };
    Kind kind = Kind::Connection;
    QString message;
    int status = 0; // the HTTP status when a reply arrived
    bool hasReply = false;
    QByteArray body;

    // The reply body when it is text rather than a JSON object or array (a JSON string counts
    // as its text); nullopt without a reply or with an empty body.
    std::optional<QString> textBody() const;
    QString toString() const;
};

// The one client of the account backend: JSON in, JSON out, every reply as a BaseResponse.
// Failures of the transport never surface as errors; they complete with a failure envelope
// (code 99999) of their own, whose message is the text a refusing server sent with it, if any:
// one failure's words never stick to the next. A POST is sent once, never repeated by the
// transport. Server certificates are always verified.
class HttpUtils {
public:
    // Entered in the service registry at its first lookup.
    static constexpr bool kCreatedOnFirstUse = true;
    HttpUtils();

    // Replaces the base URL for every later request; the client itself is not rebuilt.
    void setBaseUrl(const QString& baseUrl) { m_baseUrl = baseUrl; }

    QCoro::Task<BaseResponse> post(QString path, Json data = Json());
    QCoro::Task<BaseResponse> get(QString path);

    QString baseUrl() const { return m_baseUrl; }

private:
    static BaseResponse failureEnvelope();

    struct Outcome {
        std::optional<BaseResponse> response;
        std::optional<HttpFailure> failure;
    };
    QCoro::Task<Outcome> send(QByteArray method, QString path, std::optional<Json> body);

    QNetworkAccessManager* m_manager;
    LogsInterceptors m_interceptor;
    QString m_baseUrl;
};
