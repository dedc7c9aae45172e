#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

class QNetworkReply;

// Ends a reply that makes no progress for `idleMs` (no connection, nothing sent, nothing
// received) or that takes longer than `totalMs` altogether, both nominal and scaled. The
// reply then finishes with OperationCanceledError and timedOut() tells the two apart from any
// other abort. It lives as the reply's child.
class ReplyTimeouts : public QObject {
public:
    ReplyTimeouts(QNetworkReply* reply, int idleMs, int totalMs);

    bool timedOut() const { return !m_reason.isEmpty(); }
    // Contains "time out": the interceptor keys the user's network-error toast on it.
    QString reason() const { return m_reason; }

private:
    void expire(const QString& reason);

    QNetworkReply* m_reply;
    QTimer m_idle;
    QTimer m_total;
    QString m_reason;
};
