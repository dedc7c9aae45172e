/*
 * Runs two single-shot timers beside a reply: progress restarts the idle one, the total one runs
 * on, and whichever fires first aborts the reply.
 */
#include "ReplyTimeouts.h"

#include "Timing.h"

#include <QNetworkReply>

ReplyTimeouts::ReplyTimeouts(QNetworkReply* reply, int idleMs, int totalMs) : QObject(reply), m_reply(reply) {
    m_idle.setSingleShot(true);
    m_total.setSingleShot(true);
    const int idle = Timing::scaled(idleMs);
    connect(&m_idle, &QTimer::timeout, this,
            [this, idle] { expire(QStringLiteral("time out: no progress within %1 ms").arg(idle)); });
    connect(&m_total, &QTimer::timeout, this,
            [this, totalMs] { expire(QStringLiteral("time out: no answer within %1 ms").arg(Timing::scaled(totalMs))); });
    // start() reuses the scaled interval. The guard keeps a late progress signal from rearming a
    // timer that was already stopped.
    auto progress = [this] {
        if (m_idle.isActive()) m_idle.start();
    };
    connect(reply, &QNetworkReply::uploadProgress, this, progress);
    connect(reply, &QNetworkReply::downloadProgress, this, progress);
    connect(reply, &QNetworkReply::metaDataChanged, this, progress);
    connect(reply, &QNetworkReply::finished, this, [this] {
        m_idle.stop();
        m_total.stop();
    });
    m_idle.start(idle);
    m_total.start(Timing::scaled(totalMs));
}

void ReplyTimeouts::expire(const QString& reason) {
    if (m_reply->isFinished()) return;
    // Set before abort(), which emits finished() at once: its handlers must already see timedOut()
    // as true.
    m_reason = reason;
    m_idle.stop();
    m_total.stop();
    m_reply->abort();
}
