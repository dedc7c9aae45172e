/*
 * Plays the account server for a client in development, keeping accounts, sessions and mail codes
 * in members. handle sends /__test/ paths to testRoute, which plants faults and exposes the state;
 * it logs other requests, applies a matching fault, or lets route choose the handler. Handlers
 * report refusals in a JSON envelope with HTTP status 200, while unknown paths and methods get
 * plain-text statuses. Calls under /v1/auth/ pass through authorised, which goes from token to
 * session to account. Nothing here takes a lock, so calls to handle must not overlap.
 */
#include "Backend.h"

#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUuid>

#include <openssl/evp.h>

#include <cstdio>
#include <initializer_list>
#include <memory>

namespace {

// Codes of this backend. 0, 1400 ("no rows"), 1503 and 1507 are the ones the client tells
// apart; the rest only carry a message the client shows.
constexpr int kOk = 0;
constexpr int kBadParameters = 1000;
constexpr int kNoAccount = 1001;
constexpr int kWrongPassword = 1002;
constexpr int kEmailTaken = 1003;
constexpr int kWrongCode = 1004;
constexpr int kBadEmail = 1005;
constexpr int kUnknownDevice = 1006;
constexpr int kUserGone = 1400;
constexpr int kNotSignedIn = 1401;
constexpr int kOffline = 1507;
// Enforced by openSession and reported to the client by loginInfo, so both follow from this one
// number.
constexpr int kDeviceLimit = 2;

const QString kApi = QStringLiteral("/api");

// Logged header values are raw bytes from the client. Replacing invalid UTF-8 keeps the serialiser
// from throwing on them.
QByteArray dump(const Json& json) { return QByteArray::fromStdString(json.dump(-1, ' ', false, Json::error_handler_t::replace)); }

// A refusal also travels with status 200; the client has to look at code. Without a data argument
// the member is still present, as null.
HttpResponse envelope(int code, const QString& message, const Json& data = Json()) {
    Json body = Json::object();
    body["code"] = code;
    body["message"] = message.toStdString();
    body["data"] = data;
    return {200, "application/json; charset=utf-8", dump(body)};
}

HttpResponse text(int status, const QByteArray& body) { return {status, "text/plain; charset=utf-8", body}; }

// Whole seconds in UTC with a trailing Z, such as 2024-05-01T09:30:15Z.
std::string iso(const QDateTime& time) { return time.toUTC().toString(Qt::ISODate).toStdString(); }

// An absent key, a value that is not a text and an object that is no object at all give the same
// empty string, so callers need only one check.
QString member(const Json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// The name of the first of `keys` that is missing, not a text or empty; "" when all are there.
QString missingMember(const Json& object, std::initializer_list<const char*> keys) {
    for (const char* key : keys)
        if (member(object, key).isEmpty()) return QString::fromLatin1(key);
    return {};
}

// A body without what the call needs is refused the way the real server's validation does.
std::optional<HttpResponse> refuseIncomplete(const Json& body, std::initializer_list<const char*> keys) {
    if (const QString key = missingMember(body, keys); !key.isEmpty())
        return envelope(kBadParameters, QStringLiteral("参数错误: 缺少 ") + key);
    return std::nullopt;
}

// Registration, reset and binding take e-mail accounts only.
std::optional<HttpResponse> refuseAccountBody(const Json& body, std::initializer_list<const char*> keys) {
    // The key lists passed in contain account_type, so when it is absent it is reported by name
    // before its value is compared.
    if (auto refusal = refuseIncomplete(body, keys)) return refusal;
    if (member(body, "account_type") != QLatin1String("email"))
        return envelope(kBadParameters, QStringLiteral("参数错误: account_type"));
    return std::nullopt;
}

// Checks only the written form of an MD5 digest, in lower case. login compares the stored digest
// as text, so the case of the letters matters.
bool isDigest(const QString& key) {
    static const QRegularExpression md5(QStringLiteral("^[0-9a-f]{32}$"));
    return md5.match(key).hasMatch();
}

bool isEmail(const QString& address) {
    static const QRegularExpression pattern(QStringLiteral(R"(^[^@\s]+@[^@\s]+\.[^@\s]+$)"));
    return pattern.match(address).hasMatch();
}

// The buffer is filled in 32-bit words, so bytes must be a multiple of 4: 32 bytes are 8 words and
// give 64 hex digits.
QString randomHex(int bytes) {
    QByteArray raw(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(raw.data()), bytes / 4);
    return QString::fromLatin1(raw.toHex());
}

// Returned as text, so leading zeros survive and the length is exactly count.
QString randomDigits(int count) {
    QString digits;
    for (int i = 0; i < count; ++i) digits += QChar(u'0' + QRandomGenerator::system()->bounded(10));
    return digits;
}

QByteArray readResource(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// AES-256-CBC, PKCS#7 padding: what the client decrypts with the shared key.
QByteArray encrypt(const QByteArray& plain, const QByteArray& key, const QByteArray& iv) {
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    // The padding adds 1 to 16 bytes, so this margin covers the worst case: 20 bytes become 32,
    // and 32 become 48.
    QByteArray out(plain.size() + 16, Qt::Uninitialized);
    int written = 0;
    int tail = 0;
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    // OpenSSL reads 32 bytes of key and 16 of iv for this cipher without seeing the array sizes,
    // so both must be at least that long.
    EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
                       reinterpret_cast<const unsigned char*>(iv.constData()));
    EVP_EncryptUpdate(ctx.get(), o, &written, reinterpret_cast<const unsigned char*>(plain.constData()), int(plain.size()));
    // The last block goes behind what the update wrote. For 20 plain bytes the update writes 16
    // and this call another 16, and truncate cuts the 36-byte buffer to 32.
    EVP_EncryptFinal_ex(ctx.get(), o + written, &tail);
    out.truncate(written + tail);
    return out;
}

} // namespace

// The host text is built from m_options, because options has been moved from by then. This needs
// m_options to be declared before m_hostText, as members are initialised in the order of
// declaration.
Backend::Backend(Options options) : m_options(std::move(options)), m_hostText(m_options.origin + kApi + QLatin1Char('\n')) {}

HttpResponse Backend::handle(const HttpRequest& request) {
    // Handled before logging and faults, so steering the server leaves no trace in the request log
    // and a wide prefix fault cannot cut off the test routes.
    if (request.path.startsWith(QLatin1String("/__test/"))) {
        // The typed reads in testRoute throw when a member has the wrong type, such as a text for
        // status. That becomes a 400 answer here.
        try {
            return testRoute(request);
        } catch (const std::exception& e) {
            return text(400, QByteArray("bad test request: ") + e.what() + '\n');
        }
    }
    logRequest(request);
    // Taking a fault uses up one of its counted hits, so this is done once per request.
    const std::optional<Fault> fault = takeFault(request.path);
    if (!fault) return route(request);

    HttpResponse response;
    // Closing the connection wins over a canned answer, and a canned answer wins over changing the
    // code or message of a genuine one.
    if (fault->drop) {
        response.dropConnection = true;
    } else if (fault->status || fault->body || fault->json) {
        // route is not called in this branch, so a canned answer changes no account or session. A
        // fault with only a body gets status 200, and json takes precedence over body.
        response.status = fault->status.value_or(200);
        if (fault->json) {
            response.body = dump(*fault->json);
        } else {
            response.contentType = fault->contentType;
            response.body = fault->body.value_or(QByteArray());
        }
    } else {
        // The handler really runs, with its effects: a login whose code is overwritten by a fault
        // has still opened a session.
        response = route(request);
        if (fault->code || fault->message) {
            // Parsed without exceptions, because some answers are plain text. Those are not
            // objects and go out unchanged.
            Json body = Json::parse(response.body.constData(), response.body.constData() + response.body.size(), nullptr, false);
            if (body.is_object()) {
                if (fault->code) body["code"] = *fault->code;
                if (fault->message) body["message"] = fault->message->toStdString();
                response.body = dump(body);
            }
        }
    }
    // Applies to each kind of fault. One that sets only a delay gives the genuine answer, late.
    response.delayMs = fault->delayMs;
    return response;
}

// Runs before the fault is chosen, so requests whose connection is then dropped are recorded as
// well. If a header name comes more than once, the last value stays.
void Backend::logRequest(const HttpRequest& request) {
    Json headers = Json::object();
    for (const auto& [name, value] : request.headers) headers[name.toStdString()] = value.toStdString();
    Json entry = Json::object();
    entry["method"] = request.method.toStdString();
    entry["path"] = request.path.toStdString();
    entry["query"] = request.query.toStdString();
    entry["headers"] = headers;
    entry["body"] = QString::fromUtf8(request.body).toStdString();
    m_requests.push_back(std::move(entry));
}

// The first matching fault in the order of planting wins. A count of 0 means used up: the entry
// stays in the list but is skipped, so with a count of 2 on the first fault, the third request
// gets the next one that matches. A negative count is not decremented and never runs out.
std::optional<Backend::Fault> Backend::takeFault(const QString& path) {
    for (Fault& fault : m_faults) {
        const bool matches = fault.prefix ? path.startsWith(fault.path) : path == fault.path;
        if (!matches || fault.count == 0) continue;
        if (fault.count > 0) --fault.count;
        return fault;
    }
    return std::nullopt;
}

HttpResponse Backend::route(const HttpRequest& request) {
    const QString& path = request.path;
    if (path == QLatin1String("/host_bl.txt")) return text(200, m_hostText.toUtf8());
    if (path.startsWith(QLatin1String("/geo/"))) return geo(path.mid(5));
    // The slash is part of the comparison, so a path that merely begins with the same letters is
    // not taken for an API call.
    if (!path.startsWith(kApi + QLatin1Char('/'))) return text(404, "404 page not found\n");
    const QString call = path.mid(kApi.size());

    const bool isGet = request.method == "GET";
    if (call == QLatin1String("/v2/config")) return isGet ? settings() : text(405, "method not allowed\n");
    // Login, registration and the other calls outside /v1/auth/ exist for POST only. A GET on them
    // answers 404, other methods 405 further down.
    if (isGet && !call.startsWith(QLatin1String("/v1/auth/"))) return text(404, "404 page not found\n");

    Json body = Json::object();
    if (!isGet) {
        if (request.method != "POST") return text(405, "method not allowed\n");
        // An empty POST body counts as an empty object. Calls that need no members, such as
        // logout, then work without one, and the others are refused by their own checks.
        if (!request.body.isEmpty()) {
            body = Json::parse(request.body.constData(), request.body.constData() + request.body.size(), nullptr, false);
            if (body.is_discarded() || !body.is_object()) return envelope(kBadParameters, QStringLiteral("参数错误"));
        }
    }
    if (call == QLatin1String("/v1/login")) return login(request, body);
    if (call == QLatin1String("/v1/device_code")) return deviceCode(body);
    if (call == QLatin1String("/v1/register")) return registerAccount(body);
    if (call == QLatin1String("/v1/forget")) return forget(body);
    if (call.startsWith(QLatin1String("/v1/auth/"))) return authorised(request, call, body);
    return text(404, "404 page not found\n");
}

// ---- accounts and sessions ----

Backend::Account* Backend::findAccount(const QString& id) {
    // Deleted accounts stay in the list and are skipped here. The returned pointer must not be
    // used after createAccount, whose append may move the elements.
    for (Account& account : m_accounts)
        if (account.id == id && !account.deleted) return &account;
    return nullptr;
}

// Accounts made by a device sign-in have no e-mail, so an empty address must match nothing instead
// of the first of them.
Backend::Account* Backend::findByEmail(const QString& email) {
    for (Account& account : m_accounts)
        if (!account.deleted && !email.isEmpty() && account.email.compare(email, Qt::CaseInsensitive) == 0) return &account;
    return nullptr;
}

// The caller fills in the e-mail or device id through the returned reference, which holds only
// until the next account is appended.
Backend::Account& Backend::createAccount() {
    Account account;
    account.id = QString::number(m_nextAccount++);
    account.showId = randomDigits(8);
    account.username = QStringLiteral("user_") + account.showId;
    account.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    account.createdAt = account.updatedAt = QDateTime::currentDateTimeUtc();
    m_accounts.append(account);
    return m_accounts.last();
}

// A device signing in again replaces its own earlier session; beyond the device limit the
// oldest session of the account is put offline, and its later calls answer 1507.
Backend::Session& Backend::openSession(const Account& account, const HttpRequest& request, const QString& platform) {
    const QString deviceId = QString::fromUtf8(request.header("X-Device-Id"));
    QList<Session*> active;
    // Collects the account's other active sessions in list order, which puts the earliest added
    // first. A request without a device id replaces nothing and counts as one more device.
    for (Session& session : m_sessions) {
        if (session.accountId != account.id || session.state != SessionState::Active) continue;
        if (!deviceId.isEmpty() && session.deviceId == deviceId) session.state = SessionState::SignedOut;
        else active.append(&session);
    }
    // Leaves room for the session about to be added. With a limit of 2 and two others active, i =
    // 0 gives 0 + 1 < 2 and is put offline, i = 1 gives 2 < 2 and stays. Age is the place in
    // m_sessions, not loginTime.
    for (qsizetype i = 0; i + kDeviceLimit - 1 < active.size(); ++i) active[i]->state = SessionState::Kicked;

    Session session;
    session.id = m_nextSession++;
    session.token = randomHex(32);
    session.accountId = account.id;
    session.deviceId = deviceId;
    session.platform = platform.isEmpty() ? QStringLiteral("Windows") : platform;
    session.loginTime = QDateTime::currentDateTimeUtc();
    // The append may move the elements, so the pointers in active must not be used after this.
    m_sessions.append(session);
    return m_sessions.last();
}

// Codes are stored under the lower-case address, so the lookup lowers it too. A wrong code leaves
// the stored one valid for another try. Callers make this their last check, so a request refused
// for another reason does not use the code up.
bool Backend::checkCode(const QString& email, const QString& code) {
    const auto it = m_mailCodes.constFind(email.toLower());
    if (it == m_mailCodes.constEnd() || code.isEmpty() || *it != code) return false;
    m_mailCodes.remove(email.toLower()); // a code works once
    return true;
}

Json Backend::loginInfo(const Account& account, const Session& session, bool isLoginUid) const {
    Json data = Json::object();
    data["id"] = account.id.toStdString();
    data["username"] = account.username.toStdString();
    // Shows the identity that was used to sign in. An account with both a device id and an e-mail
    // reports a different value for each way.
    data["account"] = (isLoginUid ? account.deviceUid : account.email).toStdString();
    data["status"] = 1;
    data["create_at"] = iso(account.createdAt);
    data["token"] = session.token.toStdString();
    data["is_login_uid"] = isLoginUid;
    // The number of devices allowed, not the number signed in.
    data["device_count"] = kDeviceLimit;
    data["uuid"] = account.uuid.toStdString();
    return data;
}

Json Backend::userInfo(const Account& account, const Session& session) const {
    Json data = Json::object();
    data["id"] = account.id.toStdString();
    data["username"] = account.username.toStdString();
    // Taken from the session, so two devices on one account see different times, while the other
    // values are the account's own.
    data["login_at"] = iso(session.loginTime);
    data["state"] = 1;
    data["create_at"] = iso(account.createdAt);
    data["update_at"] = iso(account.updatedAt);
    data["show_id"] = account.showId.toStdString();
    data["is_ignore_check"] = 0;
    data["is_kol"] = 0;
    data["net_speed"] = 0;
    data["source"] = account.source.toStdString();
    data["uuid"] = account.uuid.toStdString();
    return data;
}

// A device id signs in without registration, and its first use creates the account. An e-mail must
// have been registered or bound before. Both ways end in openSession, so the device limit covers
// them alike.
HttpResponse Backend::login(const HttpRequest& request, const Json& body) {
    const QString account = member(body, "account");
    const QString key = member(body, "account_key");
    const QString type = member(body, "account_type");
    const QString platform = member(body, "platform");
    if (type == QLatin1String("APPLE_UID")) {
        // For a device sign-in the key has to repeat the device id; there is no password.
        if (account.isEmpty() || key != account) return envelope(kBadParameters, QStringLiteral("参数错误"));
        Account* found = nullptr;
        // Deleted accounts are passed over, so a device whose account was deleted gets a new,
        // empty one at its next sign-in.
        for (Account& candidate : m_accounts)
            if (!candidate.deleted && candidate.deviceUid == account) found = &candidate;
        if (!found) {
            found = &createAccount();
            found->deviceUid = account;
        }
        const Session& session = openSession(*found, request, platform);
        return envelope(kOk, QStringLiteral("success"), loginInfo(*found, session, true));
    }
    if (type == QLatin1String("email")) {
        Account* found = findByEmail(account);
        if (!found) return envelope(kNoAccount, QStringLiteral("账号不存在"));
        if (found->passwordDigest != key) return envelope(kWrongPassword, QStringLiteral("密码错误"));
        const Session& session = openSession(*found, request, platform);
        return envelope(kOk, QStringLiteral("success"), loginInfo(*found, session, false));
    }
    return envelope(kBadParameters, QStringLiteral("参数错误"));
}

// Does not ask whether the address has an account, because registration needs a code before there
// is one.
HttpResponse Backend::deviceCode(const Json& body) {
    if (auto refusal = refuseIncomplete(body, {"email"})) return *refusal;
    const QString email = member(body, "email");
    if (!isEmail(email)) return envelope(kBadEmail, QStringLiteral("邮箱格式错误"));
    const QString code = randomDigits(6);
    // Replaces an earlier code for the same address, so only the latest one works.
    m_mailCodes.insert(email.toLower(), code);
    std::printf("mail code for %s: %s\n", qPrintable(email), qPrintable(code));
    // Standard output is buffered when it goes to a pipe or file; the flush lets a script that
    // waits for the code see it at once.
    std::fflush(stdout);
    return envelope(kOk, QStringLiteral("success"));
}

HttpResponse Backend::registerAccount(const Json& body) {
    if (auto refusal = refuseAccountBody(body, {"account", "account_key", "account_type", "code"})) return *refusal;
    const QString email = member(body, "account");
    const QString key = member(body, "account_key");
    if (!isEmail(email)) return envelope(kBadEmail, QStringLiteral("邮箱格式错误"));
    if (!isDigest(key)) return envelope(kBadParameters, QStringLiteral("参数错误"));
    // Comes before checkCode, so a taken address does not use up the code.
    if (findByEmail(email)) return envelope(kEmailTaken, QStringLiteral("邮箱已被注册"));
    if (!checkCode(email, member(body, "code"))) return envelope(kWrongCode, QStringLiteral("验证码错误"));
    Account& account = createAccount();
    account.email = email;
    account.passwordDigest = key;
    // No session is opened and no token returned: the client has to call login next.
    return envelope(kOk, QStringLiteral("success"));
}

HttpResponse Backend::forget(const Json& body) {
    if (auto refusal = refuseAccountBody(body, {"account", "account_key", "account_type", "code"})) return *refusal;
    const QString email = member(body, "account");
    const QString key = member(body, "account_key");
    if (!isDigest(key)) return envelope(kBadParameters, QStringLiteral("参数错误"));
    // An unknown address is refused before checkCode, so its code remains usable, for instance to
    // register.
    Account* account = findByEmail(email);
    if (!account) return envelope(kNoAccount, QStringLiteral("账号不存在"));
    if (!checkCode(email, member(body, "code"))) return envelope(kWrongCode, QStringLiteral("验证码错误"));
    account->passwordDigest = key;
    account->updatedAt = QDateTime::currentDateTimeUtc();
    return envelope(kOk, QStringLiteral("success"));
}

HttpResponse Backend::authorised(const HttpRequest& request, const QString& call, const Json& body) {
    // The whole header value is compared with the token, so the client sends it without a scheme
    // word in front.
    const QString token = QString::fromUtf8(request.header("Authorization"));
    if (token.isEmpty()) return envelope(kNotSignedIn, QStringLiteral("请先登录"));
    Session* session = nullptr;
    for (Session& candidate : m_sessions)
        if (candidate.token == token) session = &candidate;
    // A token this server does not know (it restarted, say) is as good as signed out.
    if (!session || session->state == SessionState::SignedOut) return envelope(kOffline, QStringLiteral("登录已失效，请重新登录"));
    // Carries the same code as a signed-out session; only the message tells the user that the
    // device limit was the reason.
    if (session->state == SessionState::Kicked) return envelope(kOffline, QStringLiteral("登录设备超出指定数量"));
    Account* account = findAccount(session->accountId);
    // Deleting an account leaves its sessions active, so a token that was valid until then ends up
    // here and not in the offline answers above.
    if (!account) return envelope(kUserGone, QStringLiteral("sql: no rows in result set"));

    const bool isGet = request.method == "GET";
    if (call == QLatin1String("/v1/auth/user") && isGet) return envelope(kOk, QStringLiteral("success"), userInfo(*account, *session));
    if (call == QLatin1String("/v1/auth/device_list") && isGet) {
        Json list = Json::array();
        for (const Session& s : m_sessions) {
            // Lists the session that makes the call too. Signed-out and displaced ones stay in
            // m_sessions but are left out.
            if (s.accountId != account->id || s.state != SessionState::Active) continue;
            Json device = Json::object();
            device["id"] = s.id;
            device["user_id"] = account->id.toStdString();
            device["platform"] = s.platform.toStdString();
            device["device_id"] = s.deviceId.toStdString();
            device["login_time"] = iso(s.loginTime);
            list.push_back(std::move(device));
        }
        return envelope(kOk, QStringLiteral("success"), list);
    }
    // The calls below are POST only: route lets no method but GET and POST through.
    if (isGet) return text(404, "404 page not found\n");

    if (call == QLatin1String("/v1/auth/user/bind")) {
        if (auto refusal = refuseAccountBody(body, {"account", "account_key", "account_type", "code", "platform"}))
            return *refusal;
        const QString email = member(body, "account");
        const QString key = member(body, "account_key");
        if (!isEmail(email)) return envelope(kBadEmail, QStringLiteral("邮箱格式错误"));
        if (!isDigest(key)) return envelope(kBadParameters, QStringLiteral("参数错误"));
        // An account may bind its own address again, which sets a new password. Only an address
        // held by another account is refused.
        if (Account* other = findByEmail(email); other && other != account)
            return envelope(kEmailTaken, QStringLiteral("邮箱已被注册"));
        if (!checkCode(email, member(body, "code"))) return envelope(kWrongCode, QStringLiteral("验证码错误"));
        // The device id is kept, so from now on the account can be reached by device sign-in and
        // by e-mail.
        account->email = email;
        account->passwordDigest = key;
        account->updatedAt = QDateTime::currentDateTimeUtc();
        return envelope(kOk, QStringLiteral("success"));
    }
    if (call == QLatin1String("/v1/auth/device/logout")) {
        auto id = body.find("id");
        // The id must be a JSON integer, the form device_list sends it in; "3" as a text is
        // refused.
        if (id == body.end() || !id->is_number_integer()) return envelope(kBadParameters, QStringLiteral("参数错误"));
        for (Session& s : m_sessions) {
            // The account is compared as well, so the id of another account's session gets the
            // same answer as one that does not exist. The caller may name its own session, and its
            // next call then answers 1507.
            if (s.id == id->get<int>() && s.accountId == account->id && s.state == SessionState::Active) {
                s.state = SessionState::SignedOut;
                return envelope(kOk, QStringLiteral("success"));
            }
        }
        return envelope(kUnknownDevice, QStringLiteral("设备不存在"));
    }
    // What follows the prefix is ignored; the token alone decides which session ends.
    if (call.startsWith(QLatin1String("/v1/auth/logout/"))) {
        session->state = SessionState::SignedOut;
        return envelope(kOk, QStringLiteral("success"));
    }
    if (call == QLatin1String("/v1/auth/get_configs")) return configs(body);
    return text(404, "404 page not found\n");
}

HttpResponse Backend::configs(const Json& body) const {
    auto fromCn = body.find("is_from_cn");
    // The flag must be a real boolean: 0, 1 or "true" is refused instead of being converted.
    if (fromCn == body.end() || !fromCn->is_boolean()) return envelope(kBadParameters, QStringLiteral("参数错误"));
    const QByteArray plain = readResource(fromCn->get<bool>() ? QStringLiteral(":/configs/config_cn.json")
                                                              : QStringLiteral(":/configs/config.json"));
    // A new iv for each answer, 4 words of 32 bits or 16 bytes. The client cannot decrypt without
    // it, so it is sent along, in Base64 like the encrypted text.
    QByteArray iv(16, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(iv.data()), 4);
    Json data = Json::object();
    data["encrypted"] = encrypt(plain, m_options.configKey, iv).toBase64().toStdString();
    data["iv"] = iv.toBase64().toStdString();
    return envelope(kOk, QStringLiteral("success"), data);
}

HttpResponse Backend::settings() const {
    Json list = Json::array();
    // The JSON library turns a list of pairs that begin with a text into an object, so each entry
    // becomes {"name": ..., "val": ...} and not a nested array.
    auto add = [&list](const char* name, const char* value) { list.push_back({{"name", name}, {"val", value}}); };
    add("show_client_version_android", "1.0.0");
    add("show_client_version_ios", "1.0.0");
    add("show_client_version_macos", "1.0.0");
    add("show_client_version_windows", "1.0.0");
    add("customer_service_email", "support@quillnet.invalid");
    add("official_website", "https://quillnet.invalid");
    add("account_delete_url", "https://quillnet.invalid/account/delete");
    return envelope(kOk, QStringLiteral("success"), list);
}

// ---- geolocation ----

HttpResponse Backend::geo(const QString& service) const {
    static const QHash<QString, QString> names{{QStringLiteral("JP"), QStringLiteral("Japan")},
                                               {QStringLiteral("CN"), QStringLiteral("China")},
                                               {QStringLiteral("US"), QStringLiteral("United States")},
                                               {QStringLiteral("HK"), QStringLiteral("Hong Kong")},
                                               {QStringLiteral("SG"), QStringLiteral("Singapore")}};
    // From a range reserved for documentation, so it belongs to no real host. All the imitated
    // services report it.
    const std::string ip = "203.0.113.7";
    const std::string country = m_options.country.toStdString();
    // A code that is not in the table serves as its own name: DE gives "DE".
    const std::string countryName = names.value(m_options.country, m_options.country).toStdString();
    Json answer = Json::object();
    // Each branch uses the field names of one lookup service. They share one address and one
    // country, so the answers agree whichever the client asks.
    if (service == QLatin1String("ipapi/json")) {
        answer = {{"ip", ip},          {"network", "203.0.113.0/24"}, {"version", "IPv4"},
                  {"city", "Example"}, {"country", country},          {"country_name", countryName},
                  {"country_code", country}, {"timezone", "UTC"},      {"asn", "AS64500"},
                  {"org", "Example Networks"}};
    } else if (service == QLatin1String("ip-api/json")) {
        answer = {{"status", "success"}, {"country", countryName}, {"countryCode", country},
                  {"city", "Example"},   {"timezone", "UTC"},      {"isp", "Example Networks"},
                  {"org", "Example Networks"}, {"as", "AS64500 Example Networks"}, {"query", ip}};
    } else if (service == QLatin1String("ipinfo/json")) {
        answer = {{"ip", ip}, {"city", "Example"}, {"country", country}, {"org", "AS64500 Example Networks"},
                  {"timezone", "UTC"}};
    } else if (service == QLatin1String("cf/cdn-cgi/trace")) {
        // This service answers in key=value lines and not in JSON, so the branch returns its plain
        // text directly.
        const QByteArray trace = "fl=29f1\nh=example.invalid\nip=" + QByteArray::fromStdString(ip) +
                                 "\nts=" + QByteArray::number(QDateTime::currentSecsSinceEpoch()) +
                                 "\nvisit_scheme=http\nuag=quillnet\ncolo=NRT\nsliver=none\nhttp=http/1.1\nloc=" +
                                 QByteArray::fromStdString(country) + "\ntls=off\nsni=off\nwarp=off\ngateway=off\n";
        return text(200, trace);
    } else {
        return text(404, "404 page not found\n");
    }
    return {200, "application/json; charset=utf-8", dump(answer)};
}

// ---- test-only routes ----

Json Backend::state() const {
    // Shows what the client's own calls hide: deleted accounts, and sessions that are signed out
    // or were put offline by the device limit.
    Json accounts = Json::array();
    for (const Account& account : m_accounts) {
        Json sessions = Json::array();
        for (const Session& s : m_sessions) {
            if (s.accountId != account.id) continue;
            const char* state = s.state == SessionState::Active ? "active" : s.state == SessionState::Kicked ? "offline" : "signed_out";
            sessions.push_back({{"id", s.id}, {"device_id", s.deviceId.toStdString()}, {"state", state}});
        }
        accounts.push_back({{"id", account.id.toStdString()},
                            {"device_uid", account.deviceUid.toStdString()},
                            {"email", account.email.toStdString()},
                            {"deleted", account.deleted},
                            {"sessions", sessions}});
    }
    return {{"accounts", accounts}};
}

HttpResponse Backend::testRoute(const HttpRequest& request) {
    const QString what = request.path.mid(QStringLiteral("/__test/").size());
    const QByteArray& method = request.method;
    // Does not throw on bad text. A request without a body yields a discarded value, so routes
    // that need a body test for its type first.
    const Json body = Json::parse(request.body.constData(), request.body.constData() + request.body.size(), nullptr, false);
    const auto ok = [](const Json& data = Json()) { return envelope(kOk, QStringLiteral("success"), data); };
    const auto bad = [](const QByteArray& why) { return text(400, why + '\n'); };

    if (what == QLatin1String("fault")) {
        if (method == "DELETE") {
            m_faults.clear();
            return ok();
        }
        if (method != "POST" || body.is_discarded()) return bad("POST a fault object or an array of them");
        // A single fault is wrapped in an array, so one loop serves both forms.
        for (const Json& spec : body.is_array() ? body : Json::array({body})) {
            if (!spec.is_object() || !spec.contains("path") || !spec["path"].is_string()) return bad("a fault needs a \"path\"");
            Fault fault;
            fault.path = QString::fromStdString(spec["path"].get<std::string>());
            if (fault.path.endsWith(QLatin1Char('*'))) {
                fault.prefix = true;
                fault.path.chop(1);
            }
            fault.delayMs = spec.value("delay_ms", 0);
            // The default of -1 keeps the fault active until DELETE clears the list. A count of 0
            // would never match.
            fault.count = spec.value("count", -1);
            fault.drop = spec.value("close", false);
            if (spec.contains("status")) fault.status = spec["status"].get<int>();
            if (spec.contains("body")) fault.body = QByteArray::fromStdString(spec["body"].get<std::string>());
            if (spec.contains("content_type")) fault.contentType = QByteArray::fromStdString(spec["content_type"].get<std::string>());
            if (spec.contains("json")) fault.json = spec["json"];
            if (spec.contains("code")) fault.code = spec["code"].get<int>();
            if (spec.contains("message")) fault.message = QString::fromStdString(spec["message"].get<std::string>());
            m_faults.append(fault);
        }
        return ok();
    }
    if (what == QLatin1String("requests")) {
        // The answer to DELETE is the log after clearing, an empty array.
        if (method == "DELETE") m_requests = Json::array();
        return {200, "application/json; charset=utf-8", dump(m_requests)};
    }
    if (what == QLatin1String("mail_code")) {
        // Lowered to match the key that deviceCode stores. Reading a code does not use it up.
        const QString email = request.queryItem(QStringLiteral("email")).toLower();
        if (!m_mailCodes.contains(email)) return text(404, "no code was mailed to that address\n");
        return ok({{"email", email.toStdString()}, {"code", m_mailCodes.value(email).toStdString()}});
    }
    if (what == QLatin1String("delete_account")) {
        if (!body.is_object()) return bad("POST {\"account\": e-mail or device id} or {\"token\": session token}");
        const QString account = member(body, "account");
        const QString token = member(body, "token");
        QString id;
        // The state of the session does not matter here, so a signed-out token still names its
        // account.
        for (const Session& s : m_sessions)
            if (!token.isEmpty() && s.token == token) id = s.accountId;
        int deleted = 0;
        for (Account& a : m_accounts) {
            const bool named = !account.isEmpty() && (a.deviceUid == account || a.email.compare(account, Qt::CaseInsensitive) == 0);
            if (!a.deleted && (named || (!id.isEmpty() && a.id == id))) {
                // Only marked, not removed: findAccount then fails for its sessions, which is how
                // a client with an old token gets to see 1400.
                a.deleted = true;
                ++deleted;
            }
        }
        return deleted ? ok({{"deleted", deleted}}) : text(404, "no such account\n");
    }
    if (what == QLatin1String("add_devices")) {
        // Other devices signed in to the account of a session: {"token", "devices": [{"platform", "device_id"}]}.
        if (!body.is_object() || member(body, "token").isEmpty() || !body.contains("devices") || !body["devices"].is_array())
            return bad("POST {\"token\": session token, \"devices\": [{\"platform\", \"device_id\"}]}");
        QString accountId;
        // Accepts a token in any state; only the account behind it is needed.
        for (const Session& s : m_sessions)
            if (s.token == member(body, "token")) accountId = s.accountId;
        if (accountId.isEmpty()) return text(404, "no such session\n");
        Json ids = Json::array();
        for (const Json& device : body["devices"]) {
            Session session;
            session.id = m_nextSession++;
            session.token = randomHex(32);
            session.accountId = accountId;
            session.deviceId = member(device, "device_id");
            session.platform = member(device, "platform");
            // Each device signed in one hour before the previous one: ids holds the devices
            // already added, so the first is 1 hour back and the second 2.
            session.loginTime = QDateTime::currentDateTimeUtc().addSecs(-3600 * (ids.size() + 1));
            // Added without applying the device limit, so a test can exceed it. With the caller
            // and two added devices active, the next sign-in from a new device puts the caller and
            // the first added one offline and keeps the second.
            m_sessions.append(session);
            ids.push_back(session.id);
        }
        return ok({{"ids", ids}});
    }
    if (what == QLatin1String("host")) {
        // The text is served exactly as given by /host_bl.txt, so a test can point the client
        // elsewhere or hand it unusable content. DELETE restores the text the constructor set.
        if (method == "DELETE") m_hostText = m_options.origin + kApi + QLatin1Char('\n');
        else if (body.is_object() && body.contains("text") && body["text"].is_string())
            m_hostText = QString::fromStdString(body["text"].get<std::string>());
        else return bad("POST {\"text\": host file content} or DELETE for the default");
        return ok();
    }
    if (what == QLatin1String("country")) {
        if (!body.is_object() || member(body, "country").isEmpty()) return bad("POST {\"country\": \"CN\"}");
        // Upper case matches the keys of the name table in geo, so "cn" is answered as CN and
        // China.
        m_options.country = member(body, "country").toUpper();
        return ok();
    }
    if (what == QLatin1String("state")) return ok(state());
    return text(404, "unknown test route\n");
}
