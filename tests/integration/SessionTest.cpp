/*
 * Runs UserController through the life of a session against a development backend: sign-in under a
 * device identifier, restart, forced and chosen sign-out, and late answers from the credential
 * store. A controller loads the stored session in init, and without one it signs in by itself.
 * Much of this goes on after init returns, so the tests wait for a visible state and then let the
 * event loop run a little longer to catch a request that should not come. State is shared through
 * the service registry, the key-value store, the token vault and the backend's record of requests.
 */
#include "CommonRequest.h"
#include "CryptoUtils.h"
#include "DevBackend.h"
#include "Events.h"
#include "GlobalService.h"
#include "HttpUtils.h"
#include "Logger.h"
#include "Overlay.h"
#include "ServiceRegistry.h"
#include "SessionCache.h"
#include "SpUtil.h"
#include "TestSupport.h"
#include "Timing.h"
#include "TokenVault.h"
#include "UserController.h"
#include "UserRequest.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QSignalSpy>

#include <QCoroTimer>

#include <gtest/gtest.h>

using TestSupport::await;
using TestSupport::DevBackend;
using TestSupport::waitUntil;

namespace {

// Empty as long as no identifier has been created.
QString deviceId() { return SpUtil::getData<QString>(QStringLiteral("tandem_uuid"), QString()); }

// Gives an empty object when nothing is stored, which is what the empty() checks rely on. The
// record may lack its token if the credential store holds that.
Json storedSession() { return await(SpUtil::getMap(QStringLiteral("token_info"), Json::object())); }

// The registered controller of this test process, started as start-up does.
UserController* startController() {
    // Registered before init, so code that looks the controller up while init runs finds it. When
    // init returns, a stored session may already be in place, but a new sign-in can still be under
    // way; callers wait for it.
    auto* controller = ServiceRegistry::put(new UserController(qApp));
    await(controller->init());
    return controller;
}

// With an old token given, this turns true only for a session that has replaced it. The profile is
// asked for too, because it arrives after the token.
bool signedInAs(UserController* controller, const QString& notThisToken = {}) {
    return controller->isLogin() && !controller->authorization().isEmpty() &&
           controller->authorization() != notThisToken && controller->hasUserInfo();
}

// What the user chose, and what a session brought along besides its own record.
const QList<QPair<QString, QVariant>> kUserChoices{
    {QStringLiteral("userConsentAccepted"), 1},   {QStringLiteral("theme_mode"), 1},
    {QStringLiteral("selected_region"), "OTHER"}, {QStringLiteral("first_selected_region"), false},
    {QStringLiteral("net_protect"), 2},           {QStringLiteral("ads_protect"), 2}};
const QStringList kSessionCaches{QStringLiteral("current_config-1-v"), QStringLiteral("current_config-2-v")};

void storeChoicesAndCaches() {
    // A failed ASSERT here leaves this helper, not the test that called it.
    for (const auto& [key, value] : kUserChoices) ASSERT_TRUE(SpUtil::setDataNow(key, value)) << key.toStdString();
    for (const QString& key : kSessionCaches) ASSERT_TRUE(SpUtil::setDataNow(key, QStringLiteral("{\"outbounds\":[]}")));
}

// A session that ended took its caches and its device identifier along and left the choices.
void expectChoicesKeptAndCachesGone(const QString& oldDeviceId) {
    for (const auto& [key, value] : kUserChoices) EXPECT_EQ(SpUtil::getDynamic(key), value) << key.toStdString();
    // An invalid QVariant means that the key is absent, not merely that its value is empty.
    for (const QString& key : kSessionCaches) EXPECT_FALSE(SpUtil::getDynamic(key).isValid()) << key.toStdString();
    EXPECT_NE(deviceId(), oldDeviceId);
    // The length of a UUID as text without braces: 32 hex digits and 4 hyphens.
    EXPECT_EQ(deviceId().size(), 36);
}

class SessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        backend = std::make_unique<DevBackend>();
        // Has to finish before a test uses the store, since the helpers above read and write it
        // directly.
        await(SpUtil::getInstance());
    }
    std::unique_ptr<DevBackend> backend;
};

} // namespace

// The parameter is the code the login answers with. 0 leaves the backend's normal answer; 1503 has
// to be accepted as a success as well.
class FreshInstallTest : public SessionTest, public ::testing::WithParamInterface<int> {};

TEST_P(FreshInstallTest, SignsInUnderANewDeviceIdentifier) {
    if (GetParam() != 0) backend->fault({{"path", "/api/v1/login"}, {"code", GetParam()}});
    UserController* controller = startController();
    ASSERT_TRUE(waitUntil([&] { return signedInAs(controller); }));

    const Json logins = backend->requests(QStringLiteral("/api/v1/login"));
    ASSERT_EQ(logins.size(), 1u);
    // A device sign-in has no password: the one identifier serves as the account, as its key and
    // in the header.
    const QString id = deviceId();
    ASSERT_EQ(id.size(), 36);
    EXPECT_EQ(logins[0]["headers"]["X-Device-Id"], toStd(id)); // created before the request
    const Json body = Json::parse(logins[0]["body"].get<std::string>());
    EXPECT_EQ(body, (Json{{"account", toStd(id)}, {"account_key", toStd(id)}, {"account_type", "APPLE_UID"}, {"platform", "Windows"}}));

    EXPECT_TRUE(controller->loginInfo().isLoginUid);
    EXPECT_TRUE(controller->isLoginUid());
    const Json stored = storedSession();
    EXPECT_EQ(stored["id"], toStd(controller->loginInfo().id));
    EXPECT_EQ(stored["is_login_uid"], true);
    EXPECT_EQ(SpUtil::getData<QString>(QStringLiteral("sub_uuid"), QString()), controller->loginInfo().uuid);
    // The last profile request is the one to look at; it has to carry the token of the session
    // just installed.
    const Json profile = backend->requests(QStringLiteral("/api/v1/auth/user")).back();
    EXPECT_EQ(profile["headers"]["Authorization"], toStd(controller->authorization()));
    EXPECT_EQ(controller->userId(), controller->loginInfo().id);
}

// The generated suffixes, Code0 and Code1503, hold just letters and digits, as GoogleTest asks of
// test names.
INSTANTIATE_TEST_SUITE_P(AcceptedCodes, FreshInstallTest, ::testing::Values(0, 1503),
                         [](const auto& info) { return "Code" + std::to_string(info.param); });

TEST_F(SessionTest, ARefusedDeviceSignInLeavesNoSession) {
    backend->fault({{"path", "/api/v1/login"}, {"code", 1001}});
    UserController* controller = startController();
    // Waits until the request is on record. The answer may still be on its way, so the time after
    // it serves both for handling the refusal and for a retry to show.
    ASSERT_TRUE(waitUntil([&] { return backend->count(QStringLiteral("/api/v1/login")) == 1; }));
    TestSupport::spin(200);
    EXPECT_FALSE(controller->isLogin());
    EXPECT_TRUE(storedSession().empty());
    EXPECT_EQ(backend->count(QStringLiteral("/api/v1/login")), 1); // no retry
}

TEST_F(SessionTest, ARestartRestoresTheStoredSessionWithoutSigningIn) {
    // The earlier run: a controller that signs in and stores its session.
    auto* earlier = new UserController(qApp);
    // This controller is not put in the registry; the restarted one is registered in its place by
    // startController.
    await(earlier->init());
    ASSERT_TRUE(waitUntil([&] { return earlier->isLogin(); }));
    ASSERT_TRUE(waitUntil([&] { return !storedSession().empty(); }));
    // Its profile fetch follows the sign-in; arriving after the clearing below, it would pass
    // for the restarted controller's own.
    ASSERT_TRUE(waitUntil([&] { return backend->count(QStringLiteral("/api/v1/auth/user")) == 1; }));
    const QString token = earlier->authorization();
    backend->clearRequests();

    UserController* restarted = startController();
    // No waiting here: a stored session has to be back by the time init returns.
    EXPECT_TRUE(restarted->isLogin());
    EXPECT_EQ(restarted->authorization(), token);
    EXPECT_TRUE(restarted->isLoginUid());
    EXPECT_TRUE(restarted->hasUserInfo()); // fetched during init
    // Room for a sign-in or a second profile fetch that should not come.
    TestSupport::spin(300);
    EXPECT_EQ(backend->count(QStringLiteral("/api/v1/login")), 0);
    const Json profiles = backend->requests(QStringLiteral("/api/v1/auth/user"));
    ASSERT_EQ(profiles.size(), 1u);
    EXPECT_EQ(profiles[0]["headers"]["Authorization"], toStd(token));
}

TEST_F(SessionTest, AStoredSessionThatDoesNotReadStartsAfresh) {
    // One text that is no JSON, one that is a list instead of an object, and one whose token is a
    // number.
    for (const char* broken : {"not json", "[1,2]", R"({"token":5})"}) {
        SCOPED_TRACE(broken);
        await(SpUtil::setData(QStringLiteral("token_info"), QString::fromUtf8(broken)));
        auto* controller = new UserController(qApp);
        // Only the loading step runs. init would go on to sign in, and isLogin would then say
        // nothing about how the broken record was read.
        await(controller->loadTokenInfo());
        EXPECT_FALSE(controller->isLogin());
    }
}

TEST_F(SessionTest, TheTokenRestsInTheCredentialStoreOrAnOwnerOnlyFile) {
    UserController* controller = startController();
    ASSERT_TRUE(waitUntil([&] { return signedInAs(controller); }));
    const Json stored = storedSession();
    QFile log(Log::filePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray logText = log.readAll();
    // Whether a credential store answers depends on the machine, so the record itself tells which
    // of the two ways was taken.
    if (stored.contains("token")) {
        // No credential store answers here (no session bus): the fallback.
        EXPECT_EQ(stored["token"], toStd(controller->authorization()));
        const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                            QFile::WriteOther | QFile::ExeOther;
        // The mask drops the owner's bits; of the others none may remain, because this file holds
        // the token.
        EXPECT_EQ(QFile::permissions(SpUtil::storePath()) & others, QFile::Permissions());
        EXPECT_EQ(logText.count("credential store unavailable"), 1);
    } else {
        // The credential store holds it and gives it back.
        EXPECT_EQ(await(TokenVault::load()).token, controller->authorization());
    }

    // A second session in the same process: still one warning, and clearing takes it all.
    const QString first = controller->authorization();
    await(controller->resetLogin());
    // Checked right after the reset, before the sign-in that follows can store a new record.
    EXPECT_TRUE(storedSession().empty());
    ASSERT_TRUE(waitUntil([&] { return signedInAs(controller, first); }));
    QFile again(Log::filePath());
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    // Zero if the credential store answered, one if it did not; a second session must not add
    // another.
    EXPECT_LE(again.readAll().count("credential store unavailable"), 1);
}

TEST_F(SessionTest, DeviceLimitReplyForcesExactlyOneSignOutAndANewDeviceSession) {
    // Registered before the controller starts, so that the announcement of the first session is
    // already heard.
    auto* global = ServiceRegistry::put(new GlobalService(qApp));
    int logins = 0;
    global->eventBus()->on<LoginEvent>(global, [&] { ++logins; });
    UserController* controller = startController();
    // Also waits for the first announcement, which comes later than the session. Counting from 1,
    // the three cases below bring the total to 4.
    ASSERT_TRUE(waitUntil([&] { return signedInAs(controller) && logins == 1; }));
    // Three calls from different places: the reaction hangs on the code of the answer, not on the
    // request that received it.
    struct Case {
        const char* path;
        std::function<void()> trigger;
    } cases[] = {
        {"/api/v1/auth/user", [&] { await(controller->getUserInfo(true)); }},
        {"/api/v2/config", [&] { await(CommonRequest::getConfig()); }},
        {"/api/v1/auth/device_list", [&] { await(UserRequest::getDeviceList()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Read before the trigger, because the sign-out replaces all three.
        const QString oldToken = controller->authorization();
        const QString oldId = deviceId();
        const QString oldAccount = controller->userId();
        storeChoicesAndCaches();
        backend->clearRequests();
        backend->clearFaults();
        // Served once. The new session fetches its profile from one of these paths, and a second
        // 1507 would sign it out again.
        backend->fault({{"path", c.path}, {"code", 1507}, {"count", 1}});
        // The sign-out call answers 1507 too: it must not start another sign-out.
        backend->fault({{"path", "/api/v1/auth/logout/*"}, {"code", 1507}});
        c.trigger();

        ASSERT_TRUE(waitUntil([&] { return signedInAs(controller, oldToken); }));
        EXPECT_TRUE(waitUntil([&] { return backend->count(QStringLiteral("/api/v1/auth/logout/*")) >= 1; }));
        TestSupport::spin(200); // room for a second that should not come
        const Json logouts = backend->requests(QStringLiteral("/api/v1/auth/logout/*"));
        ASSERT_EQ(logouts.size(), 1u);
        EXPECT_EQ(logouts[0]["path"], toStd(QStringLiteral("/api/v1/auth/logout/") + oldId));
        // The logout still carries the old token and, in its path, the old device identifier,
        // although both are gone from the client once the new session stands.
        EXPECT_EQ(logouts[0]["headers"]["Authorization"], toStd(oldToken));
        expectChoicesKeptAndCachesGone(oldId);
        EXPECT_NE(controller->userId(), oldAccount); // a new device account
        const Json signIns = backend->requests(QStringLiteral("/api/v1/login"));
        // One sign-in for each forced sign-out, already under the new identifier.
        ASSERT_EQ(signIns.size(), 1u);
        EXPECT_EQ(signIns[0]["headers"]["X-Device-Id"], toStd(deviceId()));
    }
    // Each new session announced a second later.
    EXPECT_TRUE(waitUntil([&] { return logins == 4; }));
}

TEST_F(SessionTest, TwoMoreDevicesOnTheAccountPutThisOneOffline) {
    UserController* controller = startController();
    ASSERT_TRUE(waitUntil([&] { return signedInAs(controller); }));
    const QString id = deviceId();
    const QString token = controller->authorization();
    // The account of a device session is the device identifier itself. The two others sign in to
    // that same account and differ only in their X-Device-Id header.
    for (const char* other : {"other-device-1", "other-device-2"}) {
        const auto reply = backend->call("POST", QStringLiteral("/api/v1/login"),
                                         {{"account", toStd(id)}, {"account_key", toStd(id)}, {"account_type", "APPLE_UID"}},
                                         {{"X-Device-Id", other}});
        ASSERT_EQ(reply.json()["code"], 0);
    }
    // No fault is scripted here: the 1507 comes from the backend's own count of devices.
    const BaseResponse reply = await(UserRequest::getDeviceList());
    EXPECT_EQ(reply.code, 1507); // the caller still gets the envelope
    ASSERT_TRUE(waitUntil([&] { return signedInAs(controller, token); }));
    EXPECT_EQ(backend->count(QStringLiteral("/api/v1/auth/logout/*")), 1);
    EXPECT_NE(deviceId(), id);
}

TEST_F(SessionTest, AnAccountThatIsGoneEndsInANewDeviceSession) {
    UserController* controller = startController();
    ASSERT_TRUE(waitUntil([&] { return signedInAs(controller); }));
    const QString oldId = deviceId();
    const QString oldAccount = controller->userId();
    const QString oldToken = controller->authorization();
    storeChoicesAndCaches();
    // Deleted on the backend alone; the client learns of it with its next profile request.
    backend->deleteAccount({{"token", toStd(oldToken)}});
    backend->clearRequests();

    await(controller->getUserInfo(true));
    ASSERT_TRUE(waitUntil([&] { return signedInAs(controller, oldToken); }));
    EXPECT_NE(controller->userId(), oldAccount);
    expectChoicesKeptAndCachesGone(oldId);
    // In contrast to the device limit, no logout is sent for an account that no longer exists. The
    // client goes straight to a new sign-in.
    EXPECT_EQ(backend->count(QStringLiteral("/api/v1/auth/logout/*")), 0);
    EXPECT_EQ(backend->count(QStringLiteral("/api/v1/login")), 1);
}

// A backend that says every account is gone (a lagging replica would, for a fresh one): the
// client starts over once, then keeps its new session with an empty profile. Each answer used
// to start two more sign-in chains, hundreds a second, each clearing the store.
TEST_F(SessionTest, AnAccountReportedGoneAgainAndAgainStartsOverOnlyOnce) {
    storeChoicesAndCaches();
    // Without a count the fault answers each profile request, also those of the new session. It
    // takes both code 1400 and the words "no rows" to mean a missing account; another test covers
    // 1400 with a different message.
    backend->fault({{"path", "/api/v1/auth/user"}, {"code", 1400}, {"message", "sql: no rows in result set"}});
    UserController* controller = startController();
    // One profile request belongs to the first session, the second to the session that replaced
    // it.
    ASSERT_TRUE(waitUntil([&] { return backend->count(QStringLiteral("/api/v1/auth/user")) >= 2; }));
    // Taken from the recorded login, since the store holds the second identifier by now.
    const QString firstDevice = toQString(backend->requests(QStringLiteral("/api/v1/login"))[0]["headers"]["X-Device-Id"].get<std::string>());
    TestSupport::spin(1500); // a storm would show by now
    // The first sign-in and the single fresh start.
    EXPECT_EQ(backend->count(QStringLiteral("/api/v1/login")), 2);
    EXPECT_EQ(backend->count(QStringLiteral("/api/v1/auth/user")), 2);
    EXPECT_TRUE(controller->isLoginUid());
    EXPECT_FALSE(controller->hasUserInfo());
    EXPECT_TRUE(ServiceRegistry::find<Overlay>()->toasts().isEmpty());
    expectChoicesKeptAndCachesGone(firstDevice);

    // Later answers about the same session take the usual path: the session stays.
    const QString token = controller->authorization();
    // Asks once more while the fault still stands: the same answer must not set off a third
    // sign-in.
    await(controller->getUserInfo(true));
    TestSupport::spin(300);
    EXPECT_EQ(controller->authorization(), token);
    EXPECT_EQ(backend->count(QStringLiteral("/api/v1/login")), 2);
}

// Signing out sends one logout, however often it is asked for meanwhile (a second press, the
// forced sign-out its own request may set off), and keeps the user's choices.
TEST_F(SessionTest, SignOutRunsOnceAtATimeAndKeepsTheChoices) {
    UserController* controller = startController();
    ASSERT_TRUE(waitUntil([&] { return signedInAs(controller); }));
    const QString oldId = deviceId();
    const QString oldToken = controller->authorization();
    storeChoicesAndCaches();
    // The delay keeps the first sign-out under way while the others are asked for. The 1507 in its
    // answer would by itself demand a forced sign-out.
    backend->fault({{"path", "/api/v1/auth/logout/*"}, {"delay_ms", 300}, {"code", 1507}});
    backend->clearRequests();

    // A QCoro task runs at once up to its first suspension, so the sign-out has begun before
    // anything awaits it. The check on the next line depends on that.
    QCoro::Task<bool> first = controller->signOut();
    EXPECT_TRUE(controller->signingOut());
    // false means that this call did nothing because a sign-out was already running; the first
    // call returns true.
    EXPECT_FALSE(await(controller->signOut()));
    // The way a 1507 takes; it too must not send a second logout.
    await(controller->limitLogin());
    // Only now is the first sign-out awaited to its end. The task can be moved but not copied.
    EXPECT_TRUE(await(std::move(first)));
    ASSERT_TRUE(waitUntil([&] { return signedInAs(controller, oldToken); }));
    TestSupport::spin(300);
    EXPECT_FALSE(controller->signingOut());
    EXPECT_EQ(backend->count(QStringLiteral("/api/v1/auth/logout/*")), 1);
    EXPECT_EQ(backend->count(QStringLiteral("/api/v1/login")), 1);
    expectChoicesKeptAndCachesGone(oldId);
}

TEST_F(SessionTest, OtherProfileRefusalsKeepTheSession) {
    UserController* controller = startController();
    ASSERT_TRUE(waitUntil([&] { return signedInAs(controller); }));
    const QString token = controller->authorization();
    const QString account = controller->userId();

    // The first three rows leave the old profile in place. The last has code 1400 without the
    // words for a missing account: the profile is emptied, yet the session stays.
    struct Case {
        const char* name;
        Json fault;
        bool emptied; // true: the profile becomes empty; false: it stays as it was
    } cases[] = {
        {"failed", {{"status", 500}, {"body", "down"}}, false},
        {"other code", {{"code", 1234}}, false},
        {"malformed profile", {{"json", {{"code", 0}, {"data", {{"id", 7}}}}}}, false},
        {"1400 without no rows", {{"code", 1400}, {"message", "record locked"}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Works because the fault of the row before was served once and is used up. Without a
        // profile to start from, "stays as it was" could not be told from "emptied".
        ASSERT_EQ(await(controller->getUserInfo(true)).id, account); // back to a known profile
        Json fault = c.fault;
        fault["path"] = "/api/v1/auth/user";
        // Meant for the one fetch below; the refill at the top of the next round has to get a
        // normal answer.
        fault["count"] = 1;
        backend->fault(fault);
        const UserInfo after = await(controller->getUserInfo(true));
        // The returned profile and the controller's own have to agree, so both are checked.
        EXPECT_EQ(after.id.has_value(), !c.emptied);
        EXPECT_EQ(controller->hasUserInfo(), !c.emptied);
        EXPECT_TRUE(controller->isLogin());
        EXPECT_EQ(controller->authorization(), token);
    }
    TestSupport::spin(300);
    // The record was not cleared since start-up, so the first sign-in counts here.
    EXPECT_EQ(backend->count(QStringLiteral("/api/v1/login")), 1); // only the first sign-in
}

TEST_F(SessionTest, TheDeveloperLogOfASignInToSignOutRunHoldsNoSecrets) {
    UserController* controller = startController();
    ASSERT_TRUE(waitUntil([&] { return signedInAs(controller); }));

    // Register an e-mail account, sign in with it, then sign out.
    const QString email = QStringLiteral("reader@quillnet.invalid");
    // The digest goes out as account_key in both the registration and the login, so it has two
    // chances to reach the log.
    const QString digest = CryptoUtils::generateMd5(QStringLiteral("correct horse battery"));
    ASSERT_EQ(await(UserRequest::sendDeviceCode({{"email", toStd(email)}})).code, 0);
    const Json account{{"account", toStd(email)}, {"account_key", toStd(digest)}, {"account_type", "email"}};
    Json registration = account;
    // The backend has a code for this address only after sendDeviceCode, and registration needs
    // it.
    registration["code"] = toStd(backend->mailCode(email));
    ASSERT_EQ(await(UserRequest::register_(registration)).code, 0);
    const BaseResponse login = await(UserRequest::login(account));
    ASSERT_EQ(login.code, 0);
    // Saved now, because setLogin replaces it with the token of the e-mail session.
    const QString deviceToken = controller->authorization();
    await(controller->setLogin(LoginInfo::fromJson(login.data)));
    EXPECT_FALSE(controller->isLoginUid());
    EXPECT_EQ(controller->authorization(), toQString(login.data["token"].get<std::string>()));

    await(UserRequest::logout());
    await(controller->resetLogin());
    // Waits for a token other than the e-mail one, which means the device session after the
    // sign-out.
    ASSERT_TRUE(waitUntil([&] { return signedInAs(controller, toQString(login.data["token"].get<std::string>())); }));

    // Starts with the first and the last token; the loop adds those found in the recorded
    // requests, such as the e-mail token sent with the logout.
    QSet<QString> tokens{deviceToken, controller->authorization()};
    for (const Json& request : backend->requests())
        if (request["headers"].contains("Authorization")) tokens << toQString(request["headers"]["Authorization"].get<std::string>());
    // Device, e-mail and new device session. With fewer, the search of the log would have missed
    // one of them.
    ASSERT_GE(tokens.size(), 3);

    QFile file(Log::filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(file.readAll());
    ASSERT_TRUE(log.contains(QStringLiteral("setLogin: "))); // the run was logged at all
    ASSERT_TRUE(log.contains(QStringLiteral("请求参数: ")));
    for (const QString& token : tokens) EXPECT_FALSE(log.contains(token)) << "token in the log";
    EXPECT_FALSE(log.contains(digest)) << "password digest in the log";
}

TEST_F(SessionTest, BecomingAnEmailSessionIsAnnounced) {
    UserController* controller = startController();
    ASSERT_TRUE(waitUntil([&] { return signedInAs(controller); }));
    ASSERT_TRUE(controller->isLoginUid());
    QSignalSpy announced(controller, &UserController::isLoginChanged);

    // Binding an e-mail installs the same record as an e-mail session.
    LoginInfo bound = controller->loginInfo();
    // The record is a copy with the same token and account; only this flag differs. isLogin stays
    // true throughout, so the signal also has to report a change in the kind of session.
    bound.isLoginUid = false;
    await(controller->setLogin(bound));
    EXPECT_FALSE(controller->isLoginUid());
    EXPECT_EQ(announced.count(), 1);

    await(controller->setLogin(bound)); // nothing changed: nothing to announce
    EXPECT_EQ(announced.count(), 1);
}

namespace {

// A credential store that takes its time to answer reads, as one waiting for the user to
// unlock it does; writes and removals answer at once.
class SlowCredentialStore : public TokenVault::Store {
public:
    // Set by the test after the first session is stored, so that session is read and written
    // without delay.
    int readDelayMs = 0;
    TokenVault::Answer::Kind readFails = TokenVault::Answer::Kind::Token; // Token: answer truthfully
    QHash<QString, QString> entries; // service + "/" + key -> token
    QStringList services;            // every service asked for

    // The arguments are taken by value because the coroutine suspends: a reference could be
    // dangling by the time it goes on.
    QCoro::Task<TokenVault::Answer> read(QString service, QString key) override {
        services << service;
        // Suspends without blocking the event loop, so start-up can reach its time limit
        // meanwhile. Failure and entries are looked at after the wait, as they are then.
        co_await QCoro::sleepFor(std::chrono::milliseconds(readDelayMs));
        if (readFails != TokenVault::Answer::Kind::Token) co_return TokenVault::Answer{readFails, {}, QStringLiteral("scripted")};
        const QString name = service + QLatin1Char('/') + key;
        if (!entries.contains(name)) co_return TokenVault::Answer{TokenVault::Answer::Kind::NoToken, {}, {}};
        co_return TokenVault::Answer{TokenVault::Answer::Kind::Token, entries.value(name), {}};
    }
    QCoro::Task<TokenVault::Answer> write(QString service, QString key, QString token) override {
        services << service;
        entries.insert(service + QLatin1Char('/') + key, token);
        // NoToken with empty texts is the answer to a write or removal that worked; only a read
        // uses the Token kind.
        co_return TokenVault::Answer{TokenVault::Answer::Kind::NoToken, {}, {}};
    }
    QCoro::Task<TokenVault::Answer> remove(QString service, QString key) override {
        services << service;
        entries.remove(service + QLatin1Char('/') + key);
        co_return TokenVault::Answer{TokenVault::Answer::Kind::NoToken, {}, {}};
    }
};

} // namespace

// What the store says once start-up stopped waiting for it, and what follows.
struct LateAnswer {
    const char* name;
    TokenVault::Answer::Kind answer;
    bool restored;     // the stored session comes back
    bool deviceSignIn; // a new device session replaces it
};

// Found by GoogleTest through its name, so a failure shows the case name instead of raw bytes.
void PrintTo(const LateAnswer& answer, std::ostream* out) { *out << answer.name; }

class SlowCredentialStoreTest : public SessionTest, public ::testing::WithParamInterface<LateAnswer> {};

TEST_P(SlowCredentialStoreTest, NeverTurnsTheStoredSessionIntoAnother) {
    // The vault takes ownership on the next line. The plain pointer stays for changing the store's
    // behaviour later and must not be deleted here. The store goes in before the first controller,
    // so the first token already ends up in it.
    auto* store = new SlowCredentialStore;
    TokenVault::setStore(std::unique_ptr<TokenVault::Store>(store));
    // An earlier run signed in by e-mail; its token rests in the credential store.
    auto* earlier = new UserController(qApp);
    await(earlier->init());
    ASSERT_TRUE(waitUntil([&] { return earlier->isLogin(); }));
    LoginInfo email = earlier->loginInfo();
    // An e-mail session cannot be won back by a device sign-in, so a wrong replacement would show.
    email.isLoginUid = false;
    await(earlier->setLogin(email));
    const QString token = earlier->authorization();
    const Json stored = storedSession();
    // The record holds no token, so a restart depends on the store's answer to complete it.
    ASSERT_FALSE(stored.contains("token"));
    ASSERT_FALSE(store->services.isEmpty());
    for (const QString& service : store->services)
        EXPECT_EQ(service, qEnvironmentVariable("QUILLNET_CREDENTIAL_SERVICE")) << "not this test's own entry";

    const LateAnswer& c = GetParam();
    // Twice the time start-up waits for the store, so that the answer is certain to come after it
    // has moved on.
    const int late = 2 * Timing::limit(Timing::kKeychainTimeout);
    store->readDelayMs = late;
    // Taking the entry away makes the store answer truthfully that it has none. For a failure the
    // entry stays and the answer itself is replaced. The token case changes nothing but the delay.
    if (c.answer == TokenVault::Answer::Kind::NoToken) store->entries.clear();
    if (c.answer == TokenVault::Answer::Kind::Failed) store->readFails = c.answer;
    backend->clearRequests();

    UserController* restarted = startController(); // start-up goes on without the store's answer
    // The question is still open, and the controller must neither claim a session nor start a new
    // one.
    EXPECT_FALSE(restarted->isLogin());
    // Attached after start-up, so it counts only what the late answer brings about.
    QSignalSpy announced(restarted, &UserController::isLoginChanged);
    // A failed read leads to no event that could be waited for, so that case runs past the late
    // answer and checks that nothing happened.
    if (c.restored || c.deviceSignIn) ASSERT_TRUE(waitUntil([&] { return restarted->isLogin() && restarted->hasUserInfo(); }));
    else TestSupport::spin(late + 300);

    EXPECT_EQ(restarted->isLogin(), c.restored || c.deviceSignIn);
    EXPECT_EQ(backend->count(QStringLiteral("/api/v1/login")), c.deviceSignIn ? 1 : 0);
    if (c.restored) {
        EXPECT_EQ(restarted->authorization(), token);
        EXPECT_FALSE(restarted->isLoginUid());
        EXPECT_TRUE(restarted->hasUserInfo());
        EXPECT_EQ(announced.count(), 1);
    }
    // Compared with the record from before the restart: where no new session replaces it, the late
    // answer must leave it as it was.
    if (!c.deviceSignIn) EXPECT_EQ(storedSession(), stored);
}

// Only a definite "no token" allows a new device session. An error does not prove that the token
// is gone, so nothing is restored, no sign-in is sent and the record stays stored.
INSTANTIATE_TEST_SUITE_P(Answers, SlowCredentialStoreTest,
                         ::testing::Values(LateAnswer{"TheToken", TokenVault::Answer::Kind::Token, true, false},
                                           LateAnswer{"AnError", TokenVault::Answer::Kind::Failed, false, false},
                                           LateAnswer{"NoToken", TokenVault::Answer::Kind::NoToken, false, true}),
                         [](const ::testing::TestParamInfo<LateAnswer>& info) { return std::string(info.param.name); });
