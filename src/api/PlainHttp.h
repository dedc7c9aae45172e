#pragma once

#include "HttpExchange.h"

#include <QString>

#include <QCoroTask>

// A single GET on a client of its own: no base address, no default headers, no interceptor,
// no session. Certificates are verified as always. For lookups outside the backend API.
namespace PlainHttp {

// Never throws; a failure, a time-out or a status outside 2xx comes back in the result.
QCoro::Task<HttpResult> get(QString url, HttpTimeouts limits);

} // namespace PlainHttp
