#include "ClashApiService.h"

#include "AppSettings.h"
#include "Async.h"
#include "CoreService.h"
#include "GlobalService.h"
#include "HttpExchange.h"
#include "Json.h"
#include "Logger.h"
#include "ServiceRegistry.h"
#include "SignalLatch.h"
#include "Timing.h"

#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

const QString& kGroup = CoreService::kSelectorGroup;
constexpr int kDelayTestTimeoutForCore = 10'000; // what the core is told, not how long we wait

QString& secretSlot() {
    static QString secret;
    return secret;
}

// The control API lives on loopback: a system or environment proxy must never be asked.
LaterDeleted<QNetworkAccessManager> newClient() {
    LaterDeleted<QNetworkAccessManager> nam(new QNetworkAccessManager());
    nam->setProxy(QNetworkProxy::NoProxy);
    return nam;
}

// The same window for connecting, sending and receiving: the call fails once it makes no
// progress for that long, or once its answer outgrows what any real answer needs.
HttpTimeouts controlLimits(int nominalMs) {
    return {.connectMs = nominalMs, .sendMs = nominalMs, .receiveMs = nominalMs, .maxBodyBytes = ClashApiService::kAnswerLimit};
}

// The delay of a member as the core gave it; one beyond every figure stays beyond (no wrap).
qint64 delayOf(const Json& delay) {
    if (delay.is_number_unsigned()) return qint64(std::min<quint64>(delay.get<quint64>(), quint64(std::numeric_limits<qint64>::max())));
    return delay.get<qint64>();
}

QNetworkRequest controlRequest(const QUrl& url) {
    QNetworkRequest request(url);
    if (!secretSlot().isEmpty()) request.setRawHeader("Authorization", "Bearer " + secretSlot().toUtf8());
    return request;
}

} // namespace

// ---- TrafficSubscription ---------------------------------------------------------------------

TrafficSubscription::TrafficSubscription(DataCallback onData, DoneCallback onDone, ErrorCallback onError)
    : m_onData(std::move(onData)), m_onDone(std::move(onDone)), m_onError(std::move(onError)) {}

TrafficSubscription::~TrafficSubscription() { cancel(); }

void TrafficSubscription::cancel() {
    m_ended = true;
    m_onData = {};
    m_onDone = {};
    m_onError = {};
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
    if (m_nam) {
        // Later, not now: cancel() may run inside one of the reply's own signals.
        m_nam->deleteLater();
        m_nam = nullptr;
    }
}

void TrafficSubscription::attach() {
    connect(m_reply, &QNetworkReply::readyRead, this, &TrafficSubscription::readChunk);
    connect(m_reply, &QNetworkReply::finished, this, &TrafficSubscription::finish);
    // Whatever arrived with the first bytes, or an end that already happened, is reported on
    // the next turn, after the caller holds the subscription.
    QTimer::singleShot(0, this, [this] {
        if (m_reply && m_reply->bytesAvailable() > 0) readChunk();
        if (m_reply && m_reply->isFinished()) finish();
    });
}

void TrafficSubscription::readChunk() {
    if (m_ended || !m_reply) return;
    // The core writes one report per line; reads may join or split them. Only the newest
    // report of a read counts: the ones before it would be replaced before anyone saw them.
    const QByteArray data = std::exchange(m_partialLine, {}) + m_reply->readAll(); // at most a line and the buffer
    std::optional<std::pair<qint64, qint64>> newest;
    for (qsizetype from = 0; from < data.size();) {
        const qsizetype feed = data.indexOf('\n', from);
        const qsizetype end = feed < 0 ? data.size() : feed;
        if (end - from > ClashApiService::kTrafficLineLimit)
            return drop(QStringLiteral("a traffic line longer than %1 bytes").arg(ClashApiService::kTrafficLineLimit));
        // A report the core ended without a line feed is whole on its own; anything else
        // without one is the start of the next line. Unreadable lines are skipped.
        if (const auto rates = ClashApiService::parseTrafficChunk(data.mid(from, end - from))) newest = rates;
        else if (feed < 0) m_partialLine = data.mid(from);
        from = end + 1;
    }
    if (!newest) return;
    if (auto onData = m_onData) onData(ClashApiService::getKb(double(newest->first)), ClashApiService::getKb(double(newest->second)));
}

void TrafficSubscription::drop(const QString& failure) {
    const auto onError = m_onError; // a copy: the callback may destroy this subscription
    cancel();
    Log::warning(QStringLiteral("Stream error: ") + failure);
    if (onError) onError(failure);
}

void TrafficSubscription::finish() {
    if (m_ended || !m_reply) return;
    readChunk();
    if (m_ended) return; // the last read broke a bound and dropped the stream
    m_ended = true;
    // Copies: a callback may destroy this subscription.
    const auto onDone = m_onDone;
    const auto onError = m_onError;
    if (m_reply->error() != QNetworkReply::NoError) {
        const QString failure = m_reply->errorString();
        Log::warning(QStringLiteral("Stream error: ") + failure);
        if (onError) onError(failure);
    } else {
        Log::info(QStringLiteral("Stream is done."));
        if (onDone) onDone();
    }
}

// ---- ClashApiService ---------------------------------------------------------------------------

QString ClashApiService::baseUrl() { return QStringLiteral("http://127.0.0.1:%1").arg(kPort); }

void ClashApiService::setSecret(const QString& secret) {
    Log::registerSecret(secret);
    secretSlot() = secret;
}

QCoro::Task<bool> ClashApiService::changeSelect(QString outboundTag) {
    constexpr int kAttempts = 5;
    const QByteArray body = QByteArray::fromStdString(Json{{"name", outboundTag.toStdString()}}.dump());
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        auto nam = newClient();
        QNetworkRequest request = controlRequest(QUrl(baseUrl() + QStringLiteral("/proxies/") + kGroup));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        const HttpResult reply = co_await HttpExchange::finish(nam->put(request, body), controlLimits(Timing::kSelectTimeout));
        if (reply.status == 204) co_return true;
        if (reply.error != QNetworkReply::NoError) {
            Log::warning(QStringLiteral("Attempt groupTag: %1 outboundTag: %2 failed: %3").arg(kGroup, outboundTag, reply.errorText));
        }
        if (attempt < kAttempts) co_await Async::sleep(Timing::kSelectGap);
    }
    co_return false;
}

QCoro::Task<int> ClashApiService::probeControl() {
    auto nam = newClient();
    const HttpResult reply = co_await HttpExchange::finish(nam->get(controlRequest(QUrl(baseUrl() + QStringLiteral("/proxies/") + kGroup))),
                                                           controlLimits(Timing::kSelectTimeout));
    co_return reply.status;
}

QCoro::Task<> ClashApiService::urlTest() {
    auto* global = ServiceRegistry::find<GlobalService>();
    if (!global->proxyEnabled()) co_return;
    QPointer<GlobalService> guard(global);
    try {
        QUrl url(baseUrl() + QStringLiteral("/group/") + kGroup + QStringLiteral("/delay"));
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("url"), AppSettings::delayTestUrl());
        query.addQueryItem(QStringLiteral("timeout"), QString::number(kDelayTestTimeoutForCore));
        url.setQuery(query);
        auto nam = newClient();
        const HttpResult reply = co_await HttpExchange::finish(nam->get(controlRequest(url)), controlLimits(Timing::kDelayTestWait));
        const QByteArray& body = reply.body;
        Log::debug(QStringLiteral("urlTest: %1 -> result: %2 %3").arg(kGroup).arg(reply.status).arg(QString::fromUtf8(body)));
        if (reply.error != QNetworkReply::NoError) throw std::runtime_error(reply.errorText.toStdString());
        if (!guard) co_return;

        const Json answer = Json::parse(body.constData(), body.constData() + body.size());
        if (!answer.is_object()) throw std::runtime_error("the delay answer is not an object");
        QRandomGenerator random(QRandomGenerator::global()->generate());
        QHash<QString, int> figures;
        QString failure;
        for (const auto& [tag, delay] : answer.items()) {
            if (!delay.is_number_integer()) {
                failure = QStringLiteral("the delay of %1 is not an integer").arg(QString::fromStdString(tag));
                break;
            }
            const std::optional<int> figure = delayFigure(delayOf(delay), random);
            if (!figure) {
                // Nothing a core measures looks like this: the member keeps the figure it had.
                Log::warning(QStringLiteral("urlTest: the delay of %1 is out of range, ignored: %2")
                                 .arg(QString::fromStdString(tag), QString::fromStdString(delay.dump())));
                continue;
            }
            figures.insert(QString::fromStdString(tag), *figure);
        }
        // The figures read before a bad member stand, as if written one by one; only a
        // complete answer announces itself.
        if (!figures.isEmpty()) global->nodeDelays()->setAll(figures);
        if (!failure.isEmpty()) throw std::runtime_error(failure.toStdString());
    } catch (const std::exception& e) {
        Log::warning(QStringLiteral("urlTest error: ") + Log::describe(e));
    }
}

QCoro::Task<std::unique_ptr<TrafficSubscription>> ClashApiService::fetchTrafficStream(TrafficSubscription::DataCallback onData,
                                                                                       TrafficSubscription::DoneCallback onDone,
                                                                                       TrafficSubscription::ErrorCallback onError) {
    std::unique_ptr<TrafficSubscription> subscription(new TrafficSubscription(std::move(onData), std::move(onDone), std::move(onError)));
    subscription->m_nam = newClient().release();
    QNetworkReply* reply = subscription->m_nam->get(controlRequest(QUrl(baseUrl() + QStringLiteral("/traffic"))));
    // Without a bound the network thread reads a flooding stream into memory as fast as it comes.
    reply->setReadBufferSize(kTrafficBuffer);
    subscription->m_reply = reply;

    SignalLatch begun;
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &begun, &SignalLatch::trigger);
    QObject::connect(reply, &QNetworkReply::readyRead, &begun, &SignalLatch::trigger);
    QObject::connect(reply, &QNetworkReply::finished, &begun, &SignalLatch::trigger);
    const bool answered = co_await begun.wait(std::chrono::milliseconds(Timing::limit(Timing::kTrafficOpenTimeout)));

    QString failure;
    if (!answered) failure = QStringLiteral("no response within %1 ms").arg(Timing::limit(Timing::kTrafficOpenTimeout));
    else if (!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid() && reply->error() != QNetworkReply::NoError)
        failure = reply->errorString(); // nothing came back at all (refused, reset)
    if (!failure.isEmpty()) {
        Log::warning(QStringLiteral("Initial connection error: ") + failure);
        co_return std::unique_ptr<TrafficSubscription>(); // the destructor aborts the request
    }
    subscription->attach();
    co_return subscription;
}

std::optional<int> ClashApiService::delayFigure(qint64 delayMs, QRandomGenerator& random) {
    if (delayMs < 0 || delayMs > std::numeric_limits<int>::max()) return std::nullopt;
    if (delayMs > 6000) return int(delayMs);
    const int figure = int(std::trunc(double(delayMs) * 0.1));
    // A figure of 0 would read as "not measured"; show a plausible small one instead.
    return figure == 0 ? 20 + int(random.bounded(41)) : figure;
}

std::optional<std::pair<qint64, qint64>> ClashApiService::parseTrafficChunk(const QByteArray& chunk) {
    const Json value = Json::parse(chunk.constData(), chunk.constData() + chunk.size(), nullptr, false);
    if (!value.is_object()) return std::nullopt;
    const auto up = value.find("up");
    const auto down = value.find("down");
    if (up == value.end() || down == value.end() || !up->is_number_integer() || !down->is_number_integer()) return std::nullopt;
    return std::make_pair(up->get<qint64>(), down->get<qint64>());
}

QString ClashApiService::formatOneDecimal(double value) {
    if (std::isnan(value)) return QStringLiteral("NaN");
    if (std::isinf(value)) return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // Every double has a finite decimal expansion (at most 1074 digits after the point), and
    // fixed notation with that many digits prints it exactly. Rounding half away from zero on
    // the exact value then only needs the second decimal digit; printf-style rounding would
    // instead round ties to even (1.25 -> 1.2).
    char buffer[1500];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::fixed, 1080);
    std::string digits(buffer, result.ptr);
    const size_t point = digits.find('.');
    std::string kept = digits.substr(0, point) + digits[point + 1]; // integer part and first decimal
    if (digits[point + 2] >= '5') {
        size_t i = kept.size();
        while (i > 0 && kept[i - 1] == '9') kept[--i] = '0';
        if (i == 0) kept.insert(kept.begin(), '1');
        else ++kept[i - 1];
    }
    kept.insert(kept.size() - 1, 1, '.');
    const bool negative = std::signbit(value) && kept != "0.0";
    return QString::fromStdString((negative ? "-" : "") + kept);
}

QString ClashApiService::getKb(double bytesPerSecond) {
    const double k = bytesPerSecond / 1024;
    if (!(k > 1000)) return formatOneDecimal(k) + QStringLiteral(" k/s");
    const double m = k / 1024;
    if (m > 1000) return formatOneDecimal(m / 1024) + QStringLiteral(" GB");
    return formatOneDecimal(m) + QStringLiteral(" m/s");
}
