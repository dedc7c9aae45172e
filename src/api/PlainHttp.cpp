#include "PlainHttp.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QUrl>

namespace PlainHttp {

QCoro::Task<HttpResult> get(QString url, HttpTimeouts limits) {
    // Awaiting here rather than returning the inner task keeps the manager alive in this coroutine
    // until the exchange ends.
    const LaterDeleted<QNetworkAccessManager> manager(new QNetworkAccessManager()); // this request's own client
    co_return co_await HttpExchange::finish(manager->get(QNetworkRequest(QUrl(url))), limits);
}

} // namespace PlainHttp
