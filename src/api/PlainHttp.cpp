#include "PlainHttp.h"

#include "ReplyTimeouts.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <QCoroNetworkReply>

#include <memory>

namespace PlainHttp {

QCoro::Task<Reply> get(QString url, int idleMs, int totalMs) {
    QNetworkAccessManager manager; // this request's own client
    std::unique_ptr<QNetworkReply> reply(manager.get(QNetworkRequest(QUrl(url))));
    auto* timeouts = new ReplyTimeouts(reply.get(), idleMs, totalMs);
    co_await reply.get();

    Reply result;
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.body = reply->isOpen() ? reply->readAll() : QByteArray(); // closed after an abort
    if (timeouts->timedOut())
        result.error = timeouts->reason();
    else if (reply->error() != QNetworkReply::NoError)
        result.error = reply->errorString();
    else if (result.status < 200 || result.status >= 300)
        result.error = QStringLiteral("HTTP status %1").arg(result.status);
    co_return result;
}

} // namespace PlainHttp
