#pragma once

#include "HttpServer.h"

#include <nlohmann/json.hpp>

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

using Json = nlohmann::ordered_json;

// The stand-in account backend: accounts, sessions, mailed codes, the encrypted sample
// configurations, the host file and the geolocation answers, all in memory; plus the test-only
// routes under /__test/ that make any path misbehave and show what was received.
class Backend {
public:
    struct Options {
        QString country = QStringLiteral("JP");
        QByteArray configKey; // 32 bytes
        QString origin;       // http://127.0.0.1:<port>, for the default host file
    };

    explicit Backend(Options options);
    HttpResponse handle(const HttpRequest& request);

private:
    struct Account {
        QString id;
        QString username;
        QString showId;
        QString uuid;
        QString deviceUid; // set for accounts made by a device sign-in
        QString email;
        QString passwordDigest;
        QString source;
        QDateTime createdAt;
        QDateTime updatedAt;
        bool deleted = false;
    };
    enum class SessionState { Active, Kicked, SignedOut };
    struct Session {
        int id = 0;
        QString token;
        QString accountId;
        QString deviceId;
        QString platform;
        QDateTime loginTime;
        SessionState state = SessionState::Active;
    };
    struct Fault {
        QString path;
        bool prefix = false;
        int delayMs = 0;
        int count = -1; // -1: every matching request
        bool drop = false;
        std::optional<int> status;
        std::optional<QByteArray> body;
        QByteArray contentType = "text/plain; charset=utf-8";
        std::optional<Json> json;
        std::optional<int> code;
        std::optional<QString> message;
    };

    HttpResponse route(const HttpRequest& request);
    HttpResponse testRoute(const HttpRequest& request);
    HttpResponse geo(const QString& service) const;
    std::optional<Fault> takeFault(const QString& path);
    void logRequest(const HttpRequest& request);

    // API calls; `body` is the parsed request body (an object).
    HttpResponse login(const HttpRequest& request, const Json& body);
    HttpResponse deviceCode(const Json& body);
    HttpResponse registerAccount(const Json& body);
    HttpResponse forget(const Json& body);
    HttpResponse authorised(const HttpRequest& request, const QString& call, const Json& body);
    HttpResponse configs(const Json& body) const;
    HttpResponse settings() const;

    Account* findAccount(const QString& id);
    Account* findByEmail(const QString& email);
    Account& createAccount();
    Session& openSession(const Account& account, const HttpRequest& request, const QString& platform);
    bool checkCode(const QString& email, const QString& code);
    Json loginInfo(const Account& account, const Session& session, bool isLoginUid) const;
    Json userInfo(const Account& account, const Session& session) const;
    Json state() const;

    Options m_options;
    QString m_hostText;
    QList<Account> m_accounts;
    QList<Session> m_sessions;
    QHash<QString, QString> m_mailCodes; // e-mail -> last code sent
    QList<Fault> m_faults;
    Json m_requests = Json::array();
    int m_nextAccount = 100001;
    int m_nextSession = 1;
};
