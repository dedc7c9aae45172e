#include "HttpExchange.h"

#include "Timing.h"

#include <QPointer>
#include <QTimer>

#include <coroutine>

namespace {

enum class Stage { Connect, Send, Receive };

// Follows one reply through its stages, ends it when a window runs out, and wakes the waiting
// coroutine on a later turn of the event loop once the reply has finished (or was destroyed).
class Watch : public QObject {
public:
    Watch(QNetworkReply* reply, HttpTimeouts limits) : m_reply(reply), m_limits(limits) {
        m_window.setSingleShot(true);
        m_window.setTimerType(Qt::PreciseTimer);
        m_total.setSingleShot(true);
        m_total.setTimerType(Qt::PreciseTimer);
        connect(&m_window, &QTimer::timeout, this, [this] { expireUnlessAnswered(stageLimitText(), true); });
        connect(&m_total, &QTimer::timeout, this, [this] {
            expireUnlessAnswered(QStringLiteral("time out: the exchange took longer than %1 ms").arg(Timing::limit(m_limits.totalMs)), false);
        });
        if (m_limits.maxBodyBytes > 0) {
            // One byte more than the limit may wait unread: enough to tell that the answer is
            // too long, while the network holds back the rest.
            reply->setReadBufferSize(m_limits.maxBodyBytes + 1);
            connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 announced) {
                if (received <= m_limits.maxBodyBytes && announced <= m_limits.maxBodyBytes) return;
                m_tooLarge = true;
                expire(QStringLiteral("the answer is longer than %1 bytes").arg(m_limits.maxBodyBytes), false);
            });
        }

        connect(reply, &QNetworkReply::socketStartedConnecting, this, [this] { enter(Stage::Connect); });
        connect(reply, &QNetworkReply::encrypted, this, [this] {
            if (m_stage == Stage::Connect) enter(Stage::Send);
        });
        connect(reply, &QNetworkReply::uploadProgress, this, [this] {
            if (m_stage == Stage::Connect) enter(Stage::Send);
            else if (m_stage == Stage::Send) restartWindow();
        });
        connect(reply, &QNetworkReply::requestSent, this, [this] { enter(Stage::Receive); });
        auto received = [this] {
            if (m_stage == Stage::Receive) restartWindow();
            else enter(Stage::Receive);
        };
        connect(reply, &QNetworkReply::metaDataChanged, this, received);
        connect(reply, &QNetworkReply::downloadProgress, this, received);
        connect(reply, &QNetworkReply::finished, this, &Watch::settle);
        connect(reply, &QObject::destroyed, this, &Watch::settle);

        restartWindow();
        if (m_limits.totalMs > 0) m_total.start(Timing::limit(m_limits.totalMs));
        if (reply->isFinished()) settle();
    }

    QNetworkReply* reply() const { return m_reply; }
    // Why the exchange was cut short; empty when it was not.
    const QString& cutShortText() const { return m_cutShortText; }
    bool timedOut() const { return m_timedOut; }
    bool tooLarge() const { return m_tooLarge; }

    bool isSettled() const { return m_settled; }
    void setWaiter(std::coroutine_handle<> waiter) { m_waiter = waiter; }

private:
    int stageLimit() const {
        switch (m_stage) {
        case Stage::Connect: return m_limits.connectMs;
        case Stage::Send: return m_limits.sendMs;
        case Stage::Receive: return m_limits.receiveMs;
        }
        return 0;
    }

    QString stageLimitText() const {
        const int ms = Timing::limit(stageLimit());
        switch (m_stage) {
        case Stage::Connect: return QStringLiteral("time out: no connection within %1 ms").arg(ms);
        case Stage::Send: return QStringLiteral("time out: the request did not go out within %1 ms").arg(ms);
        case Stage::Receive: return QStringLiteral("time out: nothing received for %1 ms").arg(ms);
        }
        return {};
    }

    void enter(Stage stage) {
        m_stage = stage;
        restartWindow();
    }

    void restartWindow() {
        ++m_progress;
        if (m_finished) return;
        if (stageLimit() > 0) m_window.start(Timing::limit(stageLimit()));
        else m_window.stop();
    }

    // A timer that ran out while the event loop was held up (a busy interface thread, a loaded
    // machine) may find the reply's progress still waiting in the queue, posted by the network
    // thread in time: that is delivered first, and only a window that saw none of it, or the
    // cap on the whole exchange, ends the exchange.
    void expireUnlessAnswered(const QString& text, bool byWindow) {
        const quint64 seen = m_progress;
        QMetaObject::invokeMethod(this, [this, text, byWindow, seen] {
            if (!byWindow || m_progress == seen) expire(text, true);
        }, Qt::QueuedConnection);
    }

    void expire(const QString& text, bool timedOut) {
        if (m_finished || !m_reply) return;
        m_cutShortText = text;
        m_timedOut = timedOut;
        m_reply->abort(); // emits finished from within: settle() only schedules the wake-up
    }

    void settle() {
        if (std::exchange(m_finished, true)) return;
        m_window.stop();
        m_total.stop();
        QTimer::singleShot(0, this, [this] {
            m_settled = true;
            if (auto waiter = std::exchange(m_waiter, {})) waiter.resume();
        });
    }

    QPointer<QNetworkReply> m_reply;
    HttpTimeouts m_limits;
    Stage m_stage = Stage::Connect;
    QTimer m_window;
    QTimer m_total;
    QString m_cutShortText;
    bool m_timedOut = false;
    bool m_tooLarge = false;
    quint64 m_progress = 0; // steps the reply made, to tell a window that ran out from one that moved on
    bool m_finished = false;
    bool m_settled = false;
    std::coroutine_handle<> m_waiter;
};

// The coroutine owns the watch.
struct Settled {
    Watch* watch;
    bool await_ready() const noexcept { return watch->isSettled(); }
    void await_suspend(std::coroutine_handle<> waiter) noexcept { watch->setWaiter(waiter); }
    void await_resume() const noexcept {}
};

} // namespace

namespace HttpExchange {

QCoro::Task<HttpResult> finish(QNetworkReply* reply, HttpTimeouts limits) {
    // Deleted later as well: the wake-up runs inside one of the watch's own events.
    LaterDeleted<Watch> watch(new Watch(reply, limits));
    co_await Settled{watch.get()};

    HttpResult result;
    QNetworkReply* done = watch->reply();
    if (!done) {
        result.error = QNetworkReply::OperationCanceledError;
        result.errorText = QStringLiteral("the request was dropped before it ended");
        co_return result;
    }
    result.status = done->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.body = done->isOpen() ? done->readAll() : QByteArray(); // closed after an abort
    result.error = done->error();
    result.tooLarge = watch->tooLarge();
    // A short answer can end before the watch could cut it: its size still counts.
    if (result.tooLarge || (limits.maxBodyBytes > 0 && result.body.size() > limits.maxBodyBytes)) {
        result.tooLarge = true;
        result.body.clear();
        result.error = QNetworkReply::OperationCanceledError;
        result.errorText = QStringLiteral("the answer is longer than %1 bytes").arg(limits.maxBodyBytes);
        done->deleteLater();
        co_return result;
    }
    result.timedOut = watch->timedOut() || result.error == QNetworkReply::TimeoutError;
    if (!watch->cutShortText().isEmpty()) result.errorText = watch->cutShortText();
    else if (result.error != QNetworkReply::NoError) result.errorText = done->errorString();
    else if (!result.ok()) result.errorText = QStringLiteral("HTTP status %1").arg(result.status);
    done->deleteLater();
    co_return result;
}

} // namespace HttpExchange
