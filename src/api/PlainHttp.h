#pragma once

#include <QByteArray>
#include <QString>

#include <QCoroTask>

// A single GET on a client of its own: no base address, no default headers, no interceptor,
// no session. Certificates are verified as always. For lookups outside the backend API.
namespace PlainHttp {

struct Reply {
    int status = 0;   // 0 when no HTTP reply arrived
    QByteArray body;
    QString error;    // empty on a 2xx reply
    bool ok() const { return error.isEmpty(); }
};

// `idleMs`: longest wait without progress (connect, receive); `totalMs`: the whole exchange.
// Both nominal (scaled). Never throws.
QCoro::Task<Reply> get(QString url, int idleMs, int totalMs);

} // namespace PlainHttp
