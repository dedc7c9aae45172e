#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QNetworkAccessManager;
class QNetworkReply;
class QRandomGenerator;

// A live traffic stream. Destroying it (or cancel()) ends the request and closes its
// connection; no callback runs after that.
class TrafficSubscription : public QObject {
    Q_OBJECT
public:
    using DataCallback = std::function<void(const QString& up, const QString& down)>;
    using DoneCallback = std::function<void()>;
    using ErrorCallback = std::function<void(const QString& failure)>;

    ~TrafficSubscription() override;
    void cancel();
    bool isActive() const { return !m_reply.isNull() && !m_ended; }

private:
    friend class ClashApiService;
    TrafficSubscription(DataCallback onData, DoneCallback onDone, ErrorCallback onError);
    void attach();
    void readChunk();
    void finish();
    // Ends the stream as failed: a peer that breaks the stream's bounds gets no more reading.
    void drop(const QString& failure);

    // The stream has a connection manager of its own, so a stream that is dropped can never
    // hold a pooled connection that later control calls would queue behind.
    QNetworkAccessManager* m_nam = nullptr;
    QPointer<QNetworkReply> m_reply;
    DataCallback m_onData;
    DoneCallback m_onDone;
    ErrorCallback m_onError;
    QByteArray m_partialLine; // the start of a report whose line feed has not come yet
    bool m_ended = false;
};

// Client of the core's local control API: selector switch, delay test, traffic stream, and
// the speed text of a byte rate. Every call builds its own HTTP client.
class ClashApiService {
public:
    static constexpr quint16 kPort = 33564; // on 127.0.0.1
    // A traffic report is a line of a few dozen bytes. The stream holds at most kTrafficBuffer
    // bytes that were not read yet (the network waits meanwhile), and a line longer than
    // kTrafficLineLimit ends it as failed.
    static constexpr qint64 kTrafficBuffer = 16 * 1024;
    static constexpr qsizetype kTrafficLineLimit = 4 * 1024;
    // The switch and delay answers are read whole; a longer one fails the call.
    static constexpr qint64 kAnswerLimit = 1024 * 1024;
    static QString baseUrl();                // http://127.0.0.1:33564

    // The control API's key for the running core. The supervisor sets a fresh one before each
    // start; it lives in memory only and is masked in every log line.
    static void setSecret(const QString& secret);

    // Five attempts, 2 s time-outs, 2 s apart; true only on a 204.
    static QCoro::Task<bool> changeSelect(QString outboundTag);

    // A look at the selector group: the status of the core's answer, 0 when nothing answered.
    static QCoro::Task<int> probeControl();

    // Refreshes GlobalService's nodeDelays from the core's group delay test. Nothing at all
    // while the proxy is off. Never raises.
    static QCoro::Task<> urlTest();

    // Opens GET /traffic. Nothing when the response does not begin within 30 s.
    static QCoro::Task<std::unique_ptr<TrafficSubscription>> fetchTrafficStream(TrafficSubscription::DataCallback onData,
                                                                                TrafficSubscription::DoneCallback onDone,
                                                                                TrafficSubscription::ErrorCallback onError);

    // Byte rate to the home page's speed text ("12.3 k/s", "4.0 m/s", "1.0 GB").
    static QString getKb(double bytesPerSecond);

    // The pure rules, exposed for tests.
    // Nothing for a delay that cannot be one (negative, or beyond what a figure can hold).
    static std::optional<int> delayFigure(qint64 delayMs, QRandomGenerator& random);
    static std::optional<std::pair<qint64, qint64>> parseTrafficChunk(const QByteArray& chunk);
    // One decimal, ties away from zero, decided on the exact value of the double.
    static QString formatOneDecimal(double value);
};
