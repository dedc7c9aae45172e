#pragma once

#include "BaseResponse.h"

#include <QByteArray>
#include <QString>

#include <functional>

struct RequestOptions;
struct HttpFailure;

// The backend client's one interceptor: client headers on every request, the developer log
// lines, the loading overlay hidden on every reply and failure, and the forced sign-out when a
// reply says the account has more devices signed in than it allows (code 1507). It keeps no
// state between requests.
class LogsInterceptors {
public:
    static constexpr int kDeviceLimitCode = 1507;

    // The session lives above this layer; the composition root connects it at start-up. Until
    // then requests carry no token and a 1507 reply signs nobody out.
    struct SessionHooks {
        std::function<QString()> currentToken; // "" without a session
        std::function<void()> forcedSignOut;   // started, not awaited
    };
    static void setSessionHooks(SessionHooks hooks);

    void onRequest(RequestOptions& options);
    // Reads the envelope of a 2xx reply; throws when the body is not one. Touches nothing
    // shared, so it runs on any thread: a configuration reply is megabytes of JSON.
    static BaseResponse readEnvelope(const QByteArray& body);
    // What every envelope that was read goes through, on the interface thread.
    BaseResponse onResponse(const RequestOptions& options, BaseResponse response);
    void onError(const RequestOptions& options, const HttpFailure& failure);

    // The sign-out call is what a forced sign-out sends: its own 1507 must not start another.
    static bool isSignOutCall(const QString& path);

private:
    static SessionHooks& sessionHooks();
    static QString currentToken();
};
