#include "ApiHostProvider.h"

#include "AppSettings.h"
#include "HttpUtils.h"
#include "Logger.h"
#include "PlainHttp.h"
#include "ServiceRegistry.h"
#include "Timing.h"

ApiHostProvider* ApiHostProvider::instance() {
    static ApiHostProvider provider;
    return &provider;
}

QCoro::Task<QString> ApiHostProvider::init() {
    ApiHostProvider* self = instance();
    // Copies: QCoro moves from a co_returned lvalue, which would empty the stored host.
    if (self->initialized && self->host) co_return QString(*self->host);
    const QString fromFile = co_await _readHostFile();
    self->host = fromFile.isEmpty() ? AppSettings::apiBase() : fromFile;
    Log::info(QStringLiteral("local host : ") + *self->host);
    self->initialized = true;
    ServiceRegistry::find<HttpUtils>()->setBaseUrl(*self->host);
    co_return QString(*self->host);
}

QCoro::Task<QString> ApiHostProvider::_readHostFile() {
    // Connecting and receiving get one second each, and start-up waits no longer than both; a
    // GET has nothing to send but its head. The file holds one address: anything much larger
    // is not one, and would be logged whole with every request.
    const HttpTimeouts limits{Timing::kHostFileTimeout, Timing::kHostFileTimeout, Timing::kHostFileTimeout,
                              2 * Timing::kHostFileTimeout, kMaxHostFileBytes};
    const HttpResult reply = co_await PlainHttp::get(AppSettings::hostFileUrl(), limits);
    if (reply.tooLarge) Log::warning(QStringLiteral("host file refused: ") + reply.errorText);
    if (!reply.ok() || reply.status != 200) co_return QString();
    co_return QString::fromUtf8(reply.body).trimmed();
}
