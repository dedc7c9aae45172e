#include "HttpUtils.h"

#include "AppSettings.h"
#include "HttpExchange.h"
#include "JsonText.h"
#include "Logger.h"
#include "OffThread.h"
#include "RecordJson.h"
#include "Timing.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QUrl>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// A backend that trickles (a byte now and then) never runs out an idle window, so a whole
// exchange has a limit too, after which it fails like a time-out. It is generous: a
// configuration of megabytes on a slow line must still arrive.
constexpr int kTotalLimit = 6 * Timing::kHttpTimeout;

QString kindName(HttpFailure::Kind kind) {
    switch (kind) {
    case HttpFailure::Kind::Connection: return QStringLiteral("connection error");
    case HttpFailure::Kind::Timeout: return QStringLiteral("time out");
    case HttpFailure::Kind::Cancel: return QStringLiteral("cancelled");
    case HttpFailure::Kind::BadStatus: return QStringLiteral("bad status");
    case HttpFailure::Kind::BadResponse: return QStringLiteral("bad response");
    }
    return {};
}

// A request body that can be read once. Qt's HTTP layer sends a request again when its
// connection drops before the answer, whatever the method; a POST repeated behind the user's
// back mails a second code or opens a second session. A body that cannot be rewound makes the
// layer give up with an error instead of sending it twice.
class OneShotBody : public QIODevice {
public:
    explicit OneShotBody(QByteArray data) : m_data(std::move(data)) { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    qint64 bytesAvailable() const override { return m_data.size() - m_read + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        if (m_read >= m_data.size()) return -1; // the end: nothing more will come
        const qint64 count = std::min<qint64>(maxSize, m_data.size() - m_read);
        std::memcpy(data, m_data.constData() + m_read, static_cast<size_t>(count));
        m_read += count;
        return count;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_data;
    qint64 m_read = 0;
};

QNetworkReply* postOnce(QNetworkAccessManager* manager, QNetworkRequest request, const QByteArray& payload) {
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    request.setHeader(QNetworkRequest::ContentLengthHeader, payload.size());
    auto* body = new OneShotBody(payload);
    QNetworkReply* reply = manager->post(request, body);
    body->setParent(reply); // read while the reply runs, gone with it
    return reply;
}

// Reply bodies go to the log without secrets and without pages of HTML.
QString bodyForLog(const QByteArray& body) {
    const Json json = JsonText::parseOrDiscard(std::string_view(body.constData(), size_t(body.size())));
    if (!json.is_discarded()) return RecordJson::forLog(json);
    constexpr int kMax = 300;
    const QString text = QString::fromUtf8(body.left(kMax));
    return body.size() > kMax ? text + QStringLiteral("…") : text;
}
} // namespace

void RequestOptions::setHeader(const QByteArray& name, const QByteArray& value) {
    for (auto& header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
            header.second = value;
            return;
        }
    }
    headers.append({name, value});
}

QByteArray RequestOptions::header(const QByteArray& name) const {
    for (const auto& header : headers)
        if (header.first.compare(name, Qt::CaseInsensitive) == 0) return header.second;
    return {};
}

bool RequestOptions::hasHeader(const QByteArray& name) const {
    for (const auto& header : headers)
        if (header.first.compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

std::optional<QString> HttpFailure::textBody() const {
    if (!hasReply || body.isEmpty()) return std::nullopt;
    const Json json = JsonText::parseOrDiscard(std::string_view(body.constData(), size_t(body.size())));
    if (json.is_discarded()) return QString::fromUtf8(body);
    if (json.is_string()) return toQString(json.get<std::string>());
    return std::nullopt;
}

QString HttpFailure::toString() const {
    return status ? QStringLiteral("%1 (HTTP %2)").arg(kindName(kind)).arg(status) : kindName(kind);
}

// The manager belongs to the application object: destroyed with it, it stops and joins its
// connection thread. Owned by nobody, that thread ran on into the program's exit and could
// crash there, among the library's own objects being torn down.
HttpUtils::HttpUtils() : m_manager(new QNetworkAccessManager(QCoreApplication::instance())), m_baseUrl(AppSettings::apiBase()) {
    Log::info(QStringLiteral("当前生产环境"));
}

BaseResponse HttpUtils::failureEnvelope() {
    BaseResponse failure;
    failure.code = BaseResponse::kFailureCode;
    return failure;
}

QCoro::Task<HttpUtils::Outcome> HttpUtils::send(QByteArray method, QString path, std::optional<Json> body) {
    RequestOptions options{m_baseUrl, path, method, std::move(body), {}};
    options.setHeader("X-CLIENT-PLATFORM", "Windows");
    options.setHeader("Content-Type", "application/json");
    m_interceptor.onRequest(options);

    QNetworkRequest request(QUrl(options.baseUrl + options.path));
    for (const auto& [name, value] : options.headers) request.setRawHeader(name, value);
    const QByteArray payload =
        options.body ? QByteArray::fromStdString(options.body->dump(-1, ' ', false, Json::error_handler_t::replace))
                     : QByteArray();
    // Connecting, sending and receiving get their own windows, and the whole exchange a limit
    // of its own, so that a trickling answer cannot hold a caller (start-up, a connect) for good.
    const HttpTimeouts limits{Timing::kHttpTimeout, Timing::kHttpTimeout, Timing::kHttpTimeout, kTotalLimit};
    const HttpResult result = co_await HttpExchange::finish(
        method == "POST" ? postOnce(m_manager, request, payload) : m_manager->get(request), limits);

    const int status = result.status;
    Outcome outcome;
    HttpFailure failure;
    if (result.timedOut) {
        failure = {HttpFailure::Kind::Timeout, result.errorText, status, status != 0, result.body};
    } else if (result.ok()) {
        // Read away from the interface thread; the envelope comes back whole, not copied.
        QFuture<std::shared_ptr<BaseResponse>> read = Async::runOffThread(
            [body = result.body] { return std::make_shared<BaseResponse>(LogsInterceptors::readEnvelope(body)); });
        try {
            const std::shared_ptr<BaseResponse> envelope = co_await read;
            outcome.response = m_interceptor.onResponse(options, std::move(*envelope));
            co_return outcome;
        } catch (const std::exception& e) {
            failure = {HttpFailure::Kind::BadResponse,
                       QStringLiteral("reply is not an envelope: ") + Log::describe(e), status, true, result.body};
        }
    } else if (status != 0) {
        failure = {HttpFailure::Kind::BadStatus, result.errorText, status, true, result.body};
    } else if (result.error == QNetworkReply::OperationCanceledError) {
        failure = {HttpFailure::Kind::Cancel, result.errorText, 0, false, {}};
    } else {
        failure = {HttpFailure::Kind::Connection, result.errorText, 0, false, {}};
    }
    m_interceptor.onError(options, failure);
    outcome.failure = std::move(failure);
    co_return outcome;
}

QCoro::Task<BaseResponse> HttpUtils::post(QString path, Json data) {
    std::optional<Json> body;
    if (!data.is_null()) body = std::move(data);
    const Outcome outcome = co_await send("POST", path, std::move(body));
    if (outcome.response) co_return *outcome.response;
    const HttpFailure& failure = *outcome.failure;
    BaseResponse failed = failureEnvelope();
    if (failure.kind == HttpFailure::Kind::Cancel) {
        Log::warning(QStringLiteral("post请求取消! ") + failure.message);
    } else {
        Log::warning(QStringLiteral("post请求发生错误：%1 message: %2, msg: %3")
                         .arg(failure.toString(), failure.hasReply ? bodyForLog(failure.body) : QString(),
                              failure.message));
        // A server that refuses with words of its own says what went wrong. A success status
        // with a body that is no envelope says nothing the user could read.
        if (failure.kind == HttpFailure::Kind::BadStatus) {
            if (auto text = failure.textBody()) failed.message = *text;
        }
    }
    co_return failed;
}

QCoro::Task<BaseResponse> HttpUtils::get(QString path) {
    const Outcome outcome = co_await send("GET", path, std::nullopt);
    if (outcome.response) co_return *outcome.response;
    Log::warning(QStringLiteral("get请求发生错误：%1 %2").arg(path, outcome.failure->toString()));
    co_return failureEnvelope();
}
