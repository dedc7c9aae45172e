/*
 * Drives the account screens against a development backend and checks the toasts shown, the
 * requests the backend recorded, and the session the user controller holds afterwards. A test
 * builds a page object, fills its fields through setters and calls the handler a button press
 * would call. When the action asks a question, its result is kept un-awaited, the dialog is
 * answered through the Dialogs service, and the result is awaited after that; awaiting first would
 * wait on a question nobody answers. Request counts build up until clearRequests, so where that
 * call stands decides what a later count covers. Injected faults stand in for refusals, outages
 * and slow replies.
 */
#include "BindPage.h"
#include "ConsentDialog.h"
#include "CryptoUtils.h"
#include "DevBackend.h"
#include "DevicePage.h"
#include "Dialogs.h"
#include "GlobalService.h"
#include "HeaderView.h"
#include "LoginPage.h"
#include "MineModalWidget.h"
#include "Navigator.h"
#include "Overlay.h"
#include "ServiceRegistry.h"
#include "SpUtil.h"
#include "TestSupport.h"
#include "UserController.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QUrlQuery>

#include <gtest/gtest.h>

using TestSupport::await;
using TestSupport::DevBackend;
using TestSupport::waitUntil;

namespace {

// The kind shared by the questions about the agreement, sign-out, device sign-out and account
// deletion, hence the default of answerPrompt. The consent dialog has a kind of its own and must
// be named there.
const QString kPrompt = QStringLiteral("PromptDialog");

// The client as start-up leaves it: signed in as a device, profile loaded, the app-wide
// service registered (without a core).
class AccountScreens : public ::testing::Test {
protected:
    // Order matters: the backend is there before the user controller's init signs in, and settings
    // are loaded before anything reads them.
    void SetUp() override {
        backend = std::make_unique<DevBackend>();
        await(SpUtil::getInstance());
        ServiceRegistry::put(new GlobalService(qApp));
        user = ServiceRegistry::put(new UserController(qApp));
        await(user->init());
        // A fatal failure in SetUp keeps the test body from running, so the tests may take the
        // device session and its profile for granted.
        ASSERT_TRUE(waitUntil([this] { return user->isLogin() && user->hasUserInfo(); }));
        // Start-up makes requests of its own. Dropping them lets a test expect an empty list or a
        // count of 0 without clearing first.
        backend->clearRequests();
    }

    // An e-mail account made the way a user makes one, from another client.
    void registerEmail(const QString& email, const QString& password) {
        // The code has to be requested before registering, since the registration body reads it
        // back with mailCode. The calls go straight to the backend, so the client under test stays
        // in its device session.
        backend->call("POST", "/api/v1/device_code", {{"email", toStd(email)}});
        const auto reply = backend->call("POST", "/api/v1/register",
                                         {{"account", toStd(email)},
                                          {"account_key", toStd(CryptoUtils::generateMd5(password))},
                                          {"account_type", "email"},
                                          {"code", toStd(backend->mailCode(email))}});
        // ASSERT leaves this helper, not the calling test; the streamed body shows the backend's
        // reason.
        ASSERT_EQ(reply.json()["code"], 0) << reply.body.toStdString();
    }

    // Waits for the dialog of `kind` to open, answers it and waits for it to close.
    static void answerPrompt(int choice, const QString& kind = kPrompt) {
        // Callers use 0 to decline and 1 to confirm. The wait checks the kind, but the answer goes
        // to the newest dialog, so the expected dialog must be the last one opened. Waiting for it
        // to close again lets a test open the same kind straight afterwards without mistaking the
        // old dialog for the new one.
        ASSERT_TRUE(waitUntil([&] { return ServiceRegistry::find<Dialogs>()->openKinds().contains(kind); }));
        ServiceRegistry::find<Dialogs>()->answer(ServiceRegistry::find<Dialogs>()->lastId(), choice);
        ASSERT_TRUE(waitUntil([&] { return !ServiceRegistry::find<Dialogs>()->openKinds().contains(kind); }));
    }

    // The list keeps earlier toasts, so tests read constLast() for the newest message and
    // isEmpty() for silence.
    static QStringList toasts() { return ServiceRegistry::find<Overlay>()->toasts(); }

    // The framework builds a new fixture object for each test, so recorded requests and faults
    // start afresh with a new backend.
    std::unique_ptr<DevBackend> backend;
    // Not owned here: the controller is handed to the registry in SetUp and this is a plain view
    // of it.
    UserController* user = nullptr;
};

// The sign-in page as the navigator shows it.
struct OpenLoginPage {
    // The page member is built before this body runs, so the page exists when its name is pushed.
    // The push is what lets a test see from pages() whether a successful action closed the page.
    // Nothing is popped on destruction: a test that leaves the page open and pushes another pops
    // it by hand.
    OpenLoginPage() { ServiceRegistry::find<Navigator>()->push(LoginPage::kPageName); }
    LoginPage page;
    LoginEmailView* form() { return page.form(); }
};

} // namespace

// Three presses are made: the first asks, the second finds the question open and adds none, and
// the third asks again because the first was declined. Accepting ticks the agreement but does not
// carry on with the sign-in, so the login count stays 0.
TEST_F(AccountScreens, SignInWithoutTheAgreementOnlyAsks) {
    OpenLoginPage login;
    login.form()->setEmail(QStringLiteral("a@example.com"));
    login.form()->setPassword(QStringLiteral("secret"));

    // Not awaited, because the handler is still waiting for the answer to its question.
    login.form()->handlerLogin();
    ASSERT_TRUE(waitUntil([] { return ServiceRegistry::find<Dialogs>()->openKinds().contains(kPrompt); }));
    // While the question waits, the button shows no spinner, and a second press asks nothing more.
    EXPECT_FALSE(login.form()->busy());
    login.form()->handlerLogin();
    EXPECT_EQ(ServiceRegistry::find<Dialogs>()->openKinds().count(kPrompt), 1);
    answerPrompt(0);
    EXPECT_FALSE(login.page.agreed());
    login.form()->handlerLogin();
    answerPrompt(1);
    EXPECT_TRUE(login.page.agreed());

    EXPECT_TRUE(toasts().isEmpty()); // the prompt says it; a toast over it said it twice
    EXPECT_EQ(backend->count(QStringLiteral("/api/v1/login")), 0);
}

TEST_F(AccountScreens, ChecksStopAtTheirFirstFaultWithoutARequest) {
    // Modes as the other tests use them: "0" signs in, "1" registers, "2" resets a password.
    struct Case {
        const char* mode;
        const char* email;
        const char* code;
        const char* password;
        const char* confirmation;
        const char* toast;
    };
    // The rows fix the order of the checks: a blank address, then its format, then the other
    // blanks, then the match of the two passwords. "bad@" comes with code and passwords empty and
    // still gets the format message, so format goes before those blanks. The trailing space in the
    // second row counts as a format error, so input is not trimmed. "pw" against "pW" shows that
    // the comparison heeds case. In mode "0" code and confirmation are not asked for.
    const Case cases[] = {
        {"0", "", "", "pw", "", "请填写完整的信息"},
        {"0", "a@example.com ", "", "pw", "", "邮件格式错误"},
        {"0", "a@example.com", "", "", "", "请填写完整的信息"},
        {"1", "", "1", "pw", "pw", "请填写完整的信息"},
        {"1", "bad@", "", "", "", "邮件格式错误"},
        {"1", "a@example.com", "", "pw", "pw", "请填写完整的信息"},
        {"2", "a@example.com", "1", "", "pw", "请填写完整的信息"},
        {"2", "a@example.com", "1", "pw", "", "请填写完整的信息"},
        {"1", "a@example.com", "1", "pw", "pW", "两次密码不一致"},
    };
    for (const Case& c : cases) {
        OpenLoginPage login;
        // With the agreement ticked, no question can come up in place of the toast.
        login.page.setAgreed(true);
        login.page.setMode(QString::fromLatin1(c.mode));
        login.form()->setEmail(QString::fromUtf8(c.email));
        login.form()->setCode(QString::fromUtf8(c.code));
        login.form()->setPassword(QString::fromUtf8(c.password));
        login.form()->setConfirmation(QString::fromUtf8(c.confirmation));
        login.form()->handlerMainButton();
        EXPECT_EQ(toasts().constLast(), QString::fromUtf8(c.toast)) << c.mode << " " << c.email;
    }
    // Gives a request that was sent late the time to arrive before the list is found empty.
    TestSupport::spin(100);
    EXPECT_TRUE(backend->requests().empty()) << backend->requests().dump();
}

TEST_F(AccountScreens, SignInSendsTheDigestAndInstallsAnEmailSession) {
    registerEmail(QStringLiteral("reader@example.com"), QStringLiteral("p4ss word"));
    // Leaves the sign-in as the first login request recorded, which the at(0) below relies on.
    backend->clearRequests();
    OpenLoginPage login;
    login.page.setAgreed(true);
    login.form()->setEmail(QStringLiteral("reader@example.com"));
    login.form()->setPassword(QStringLiteral("p4ss word"));
    await(login.form()->handlerLogin());

    // The backend keeps the body as text, so it is parsed before comparing. Comparing the whole
    // object means an extra member fails just as a missing one does; the password itself appears
    // nowhere, just its digest.
    const Json sent = Json::parse(backend->requests(QStringLiteral("/api/v1/login")).at(0)["body"].get<std::string>());
    EXPECT_EQ(sent, (Json{{"account", "reader@example.com"},
                          {"account_key", toStd(CryptoUtils::generateMd5(QStringLiteral("p4ss word")))},
                          {"account_type", "email"},
                          {"platform", "Windows"}}));
    EXPECT_EQ(toasts().constLast(), "已登录");
    // The page was pushed by OpenLoginPage, so an empty list means that signing in closed it.
    EXPECT_TRUE(ServiceRegistry::find<Navigator>()->pages().isEmpty());
    // The profile may arrive after the sign-in has finished, so this waits instead of checking
    // once.
    ASSERT_TRUE(waitUntil([this] { return HeaderView::isEmailSession(user) && user->hasUserInfo(); }));
    EXPECT_FALSE(ServiceRegistry::find<Overlay>()->loading());
}

// The failed sign-in must leave three things as they were: the page still on the navigator, the
// device session still installed and the loading overlay gone.
TEST_F(AccountScreens, AWrongPasswordShowsTheBackendsMessageAndKeepsThePage) {
    registerEmail(QStringLiteral("reader@example.com"), QStringLiteral("right"));
    OpenLoginPage login;
    login.page.setAgreed(true);
    login.form()->setEmail(QStringLiteral("reader@example.com"));
    login.form()->setPassword(QStringLiteral("wrong"));
    await(login.form()->handlerLogin());
    EXPECT_EQ(toasts().constLast(), "密码错误");
    EXPECT_EQ(ServiceRegistry::find<Navigator>()->pages(), QStringList{"LoginPage"});
    EXPECT_TRUE(user->isLoginUid());
    EXPECT_FALSE(ServiceRegistry::find<Overlay>()->loading());
}

// Registration succeeds at the backend either way; only a ticked agreement lets it sign in.
TEST_F(AccountScreens, RegistrationEndsSignedInOnlyWithTheAgreement) {
    // The unticked pass runs first because it must end in the device session that SetUp left; a
    // signed-in e-mail session from the other pass would break that check. Requests are not
    // cleared in between, so login counts of 0 and then 1 prove that the one sign-in belongs to
    // the second pass.
    for (const bool agreed : {false, true}) {
        const QString email = agreed ? QStringLiteral("yes@example.com") : QStringLiteral("no@example.com");
        OpenLoginPage login;
        login.page.setAgreed(agreed);
        login.page.setMode(QStringLiteral("1"));
        login.form()->setEmail(email);
        login.form()->setPassword(QStringLiteral("pw"));
        login.form()->setConfirmation(QStringLiteral("pw"));
        // Asking the backend directly gets a code mailed without starting the form's countdown.
        backend->call("POST", "/api/v1/device_code", {{"email", toStd(email)}});
        login.form()->setCode(backend->mailCode(email));
        // Held, not awaited: in the unticked pass it finishes after the question has been
        // answered.
        auto submitted = login.form()->handlerSubmit();
        if (!agreed) {
            ASSERT_TRUE(waitUntil([] { return ServiceRegistry::find<Dialogs>()->openKinds().contains(kPrompt); }));
            EXPECT_FALSE(login.form()->busy()); // the registration is over; the question waits without a spinner
            answerPrompt(0);
            await(std::move(submitted));
            EXPECT_EQ(backend->count(QStringLiteral("/api/v1/login")), 0);
            EXPECT_TRUE(user->isLoginUid());
            EXPECT_EQ(ServiceRegistry::find<Navigator>()->pages(), QStringList{"LoginPage"});
            // Declining keeps the page open. It is removed here so that the next pass starts from
            // an empty navigator and its isEmpty() check speaks for its own page.
            ServiceRegistry::find<Navigator>()->pop();
        } else {
            await(std::move(submitted));
            EXPECT_EQ(backend->count(QStringLiteral("/api/v1/login")), 1);
            EXPECT_TRUE(ServiceRegistry::find<Navigator>()->pages().isEmpty());
            EXPECT_TRUE(waitUntil([this] { return HeaderView::isEmailSession(user); }));
        }
    }
}

// The account starts with the password "old". After the reset the form signs in by itself, and
// since a wrong password is refused, the e-mail session shows that "new" is the one now in force.
TEST_F(AccountScreens, AResetPasswordSignsInWithTheNewOne) {
    registerEmail(QStringLiteral("reader@example.com"), QStringLiteral("old"));
    // Registering had its own code request; this one asks for the code that the reset will send.
    backend->call("POST", "/api/v1/device_code", {{"email", "reader@example.com"}});
    OpenLoginPage login;
    login.page.setAgreed(true);
    login.page.setMode(QStringLiteral("2"));
    login.form()->setEmail(QStringLiteral("reader@example.com"));
    login.form()->setCode(backend->mailCode(QStringLiteral("reader@example.com")));
    login.form()->setPassword(QStringLiteral("new"));
    login.form()->setConfirmation(QStringLiteral("new"));
    await(login.form()->handlerSubmit());
    EXPECT_EQ(backend->count(QStringLiteral("/api/v1/forget")), 1);
    EXPECT_EQ(toasts().constLast(), "已登录");
    EXPECT_TRUE(waitUntil([this] { return HeaderView::isEmailSession(user); }));
}

// No code was requested for this address, so whatever is typed is refused by the backend. The form
// has to stop there: a login request after a failed registration would show in the count.
TEST_F(AccountScreens, ARefusedRegistrationShowsTheMessage) {
    OpenLoginPage login;
    login.page.setAgreed(true);
    login.page.setMode(QStringLiteral("1"));
    login.form()->setEmail(QStringLiteral("new@example.com"));
    login.form()->setCode(QStringLiteral("000000"));
    login.form()->setPassword(QStringLiteral("pw"));
    login.form()->setConfirmation(QStringLiteral("pw"));
    await(login.form()->handlerSubmit());
    EXPECT_EQ(toasts().constLast(), "验证码错误");
    EXPECT_EQ(backend->count(QStringLiteral("/api/v1/login")), 0);
}

// 61 s of refusal at the test's time scale; the labels count 59 down to 0.
TEST_F(AccountScreens, TheCodeButtonRefusesWhileItCountsDown) {
    OpenLoginPage login;
    LoginEmailView* form = login.form();
    // An empty address is turned down before anything is sent and starts no countdown. The count
    // of 1 further down covers this press too.
    form->handlerSendCode();
    EXPECT_EQ(toasts().constLast(), "请填写完整的信息");

    form->setEmail(QStringLiteral("reader@example.com"));
    QStringList labels;
    // The reply shows the number the countdown has reached, which repeats a label when it
    // comes after a tick: only changes count.
    QObject::connect(form, &EmailForm::countdownChanged, [&] {
        // Recording changes alone makes the list independent of whether the reply lands before or
        // after a tick.
        if (labels.isEmpty() || labels.constLast() != form->codeLabel()) labels << form->codeLabel();
    });
    await(form->sendCode());
    // Pressed while the countdown runs; the count of 1 below shows that it sent nothing.
    form->handlerSendCode();
    ASSERT_TRUE(waitUntil([&] { return form->codeLabel() == "验证码"; }));
    EXPECT_EQ(backend->count(QStringLiteral("/api/v1/device_code")), 1);
    // The counter is back at its starting value, ready for the next round.
    EXPECT_EQ(form->countdown(), 60);
    labels.removeAll(QStringLiteral("60")); // the reply may come before the first tick
    QStringList expected;
    // 59 down to 0 gives 60 labels, and the button's resting text makes 61 entries, one for each
    // second of refusal.
    for (int n = 59; n >= 0; --n) expected << QString::number(n);
    expected << QStringLiteral("验证码");
    EXPECT_EQ(labels, expected);

    // Once the resting label is back the button works again, which takes the count from 1 to 2.
    await(form->sendCode());
    EXPECT_EQ(backend->count(QStringLiteral("/api/v1/device_code")), 2);
}

// Only a mailed code starts the countdown; anything else says what went wrong and may be tried
// again at once.
TEST_F(AccountScreens, ACodeRequestThatMailedNothingStartsNoCountdownAndSaysWhy) {
    // The same reply can read differently on the two pages: a refusal without words gets each
    // page's own fallback text, while a refusal with words shows the backend's message on both.
    struct Case {
        const char* name;
        Json fault;
        const char* signInToast;
        const char* bindToast;
    } cases[] = {
        {"refused with words", {{"json", {{"code", 1005}, {"message", "邮箱格式错误"}, {"data", nullptr}}}}, "邮箱格式错误", "邮箱格式错误"},
        {"refused without words", {{"json", {{"code", 1001}, {"message", ""}, {"data", nullptr}}}}, "邮箱不存在", "请求失败，请稍后重试"},
        {"server error", {{"status", 503}}, "网络异常，请稍后重试", "网络异常，请稍后重试"},
        {"dropped connection", {{"close", true}}, "网络异常，请稍后重试", "网络异常，请稍后重试"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenLoginPage login;
        BindPage bind;
        // The pages share the EmailForm base for fields, label and countdown, but sendCode is
        // called on the concrete page, hence the comparison with &bind further down.
        const std::pair<EmailForm*, const char*> forms[] = {{login.form(), c.signInToast}, {&bind, c.bindToast}};
        for (const auto& [form, toast] : forms) {
            // Each form starts with no leftover fault and no recorded requests, so the count of 2
            // at the end is the failed attempt plus the retry.
            backend->clearFaults();
            Json fault = c.fault;
            fault["path"] = "/api/v1/device_code";
            // The fault is spent on the first request, so the retry gets the backend's normal
            // answer.
            fault["count"] = 1;
            backend->fault(fault);
            backend->clearRequests();
            form->setEmail(QStringLiteral("nobody@example.com"));
            if (form == &bind) await(bind.sendCode());
            else await(login.form()->sendCode());
            EXPECT_EQ(toasts().constLast(), QString::fromUtf8(toast));
            // The resting label together with a counter of 60 means that no countdown was started
            // by the failed request.
            EXPECT_EQ(form->codeLabel(), "验证码");
            EXPECT_EQ(form->countdown(), 60);
            // Tried again: this time a code is mailed and the countdown starts.
            if (form == &bind) await(bind.sendCode());
            else await(login.form()->sendCode());
            EXPECT_EQ(backend->count(QStringLiteral("/api/v1/device_code")), 2);
            EXPECT_NE(form->codeLabel(), "验证码"); // counting down
        }
    }
}

// A page closed while its countdown runs is not touched again.
TEST_F(AccountScreens, AClosedPageStopsItsCountdown) {
    // Held by pointer so that the page can be destroyed in the middle of the request. The handler
    // is called without awaiting, as waiting for the reply would leave nothing in flight when the
    // page goes.
    auto login = std::make_unique<OpenLoginPage>();
    login->form()->setEmail(QStringLiteral("reader@example.com"));
    login->form()->handlerSendCode();
    login.reset();
    // The request still reaches the backend after its page is gone. The spin that follows lets the
    // reply and any late tick run against the destroyed page, where a stray access would show.
    EXPECT_TRUE(waitUntil([&] { return backend->count(QStringLiteral("/api/v1/device_code")) == 1; }));
    TestSupport::spin(300); // the countdown would have ticked
    EXPECT_EQ(backend->count(QStringLiteral("/api/v1/device_code")), 1);
}

TEST_F(AccountScreens, BindingTurnsTheDeviceSessionIntoAnEmailSessionAndSignOutStartsAnew) {
    // The card is built before the binding and kept throughout, so the later label checks test
    // that an existing card follows the session, not that a new one reads it correctly.
    HeaderView card;
    EXPECT_EQ(card.buttonLabel(), "登录");
    EXPECT_FALSE(card.emailSession());

    ServiceRegistry::find<Navigator>()->push(BindPage::kPageName);
    BindPage bind;
    bind.setEmail(QStringLiteral("bound@example.com"));
    await(bind.sendCode());
    bind.setCode(backend->mailCode(QStringLiteral("bound@example.com")));
    bind.setPassword(QStringLiteral("pw"));
    bind.setConfirmation(QStringLiteral("pw"));
    // Taken before binding: the account keeps its id and gains an address, where a sign-in would
    // switch to another account.
    const QString accountId = user->loginInfo().id;
    // Connected after the form is filled, so the signals counted come from the binding.
    QSignalSpy cardChanges(&card, &HeaderView::changed);
    await(bind.bind());

    const Json sent = Json::parse(backend->requests(QStringLiteral("/api/v1/auth/user/bind")).at(0)["body"].get<std::string>());
    EXPECT_EQ(sent["platform"], "Windows");
    EXPECT_EQ(sent["account_type"], "email");
    EXPECT_TRUE(ServiceRegistry::find<Navigator>()->pages().isEmpty());
    EXPECT_EQ(user->loginInfo().id, accountId);
    EXPECT_EQ(card.buttonLabel(), "退出");
    EXPECT_TRUE(card.emailSession());
    EXPECT_GT(cardChanges.count(), 0); // the card is told, not only right when asked
    // The stored copy must change along with the one in memory, or the next start would read the
    // old kind of session.
    EXPECT_EQ(await(SpUtil::getMap(QStringLiteral("token_info")))["is_login_uid"], false);

    backend->clearRequests();
    // Read before signing out, because signing out replaces it. The logout path must end in this
    // old value, and the stored one must differ afterwards.
    const QString oldDevice = SpUtil::getData<QString>(QStringLiteral("tandem_uuid"));
    card.handlerButton();
    answerPrompt(1);
    // Signing out does not end in an empty state: the client signs in again as a device, and the
    // profile has to be loaded too.
    ASSERT_TRUE(waitUntil([this] { return user->isLoginUid() && user->hasUserInfo(); }));
    EXPECT_EQ(backend->count(QStringLiteral("/api/v1/auth/logout/*")), 1);
    EXPECT_EQ(backend->requests(QStringLiteral("/api/v1/auth/logout/*"))[0]["path"], toStd("/api/v1/auth/logout/" + oldDevice));
    EXPECT_NE(SpUtil::getData<QString>(QStringLiteral("tandem_uuid")), oldDevice);
    EXPECT_EQ(card.buttonLabel(), "登录");
}

// Uses a real e-mail sign-in, since the card's button offers signing out for that kind of session.
// After the refusal the test idles for a while, so a logout sent late would still be counted.
TEST_F(AccountScreens, CancellingSignOutKeepsTheSession) {
    registerEmail(QStringLiteral("reader@example.com"), QStringLiteral("pw"));
    OpenLoginPage login;
    login.page.setAgreed(true);
    login.form()->setEmail(QStringLiteral("reader@example.com"));
    login.form()->setPassword(QStringLiteral("pw"));
    await(login.form()->handlerLogin());
    ASSERT_TRUE(waitUntil([this] { return HeaderView::isEmailSession(user); }));

    HeaderView card;
    backend->clearRequests();
    card.handlerButton();
    answerPrompt(0);
    TestSupport::spin(300);
    EXPECT_EQ(backend->count(QStringLiteral("/api/v1/auth/logout/*")), 0);
    EXPECT_TRUE(HeaderView::isEmailSession(user));
}

// Two layers are checked in turn. Passwords "a" and "b" are stopped in the client with no bind
// request; once they match, the request goes out and the backend refuses the code, as none was
// requested for this address. The device session survives both.
TEST_F(AccountScreens, BindingChecksAndRefusals) {
    BindPage bind;
    bind.setEmail(QStringLiteral("bound@example.com"));
    bind.setCode(QStringLiteral("123456"));
    bind.setPassword(QStringLiteral("a"));
    bind.setConfirmation(QStringLiteral("b"));
    await(bind.bind());
    EXPECT_EQ(toasts().constLast(), "两次密码不一致");
    EXPECT_EQ(backend->count(QStringLiteral("/api/v1/auth/user/bind")), 0);

    bind.setConfirmation(QStringLiteral("a"));
    await(bind.bind());
    EXPECT_EQ(toasts().constLast(), "验证码错误");
    EXPECT_TRUE(user->isLoginUid());

}

// The stand-in refuses what the real server refuses, so a client that leaves out a member fails here too.
TEST_F(AccountScreens, TheBackendRefusesIncompleteAccountBodies) {
    // Has the four members that registering and resetting need but no platform, which binding asks
    // for as well. That gap is used by the last check.
    const Json full{{"account", "x@example.com"}, {"account_key", toStd(CryptoUtils::generateMd5("pw"))},
                    {"account_type", "email"}, {"code", "123456"}};
    const auto refusal = [this](const QString& path, Json body, const QList<QPair<QByteArray, QByteArray>>& headers = {}) {
        return backend->call("POST", path, body, headers).json();
    };
    for (const char* key : {"account", "account_key", "account_type", "code"}) {
        // A fresh copy per round, so that exactly one member is missing at a time and the refusal
        // can be put down to it.
        Json body = full;
        body.erase(key);
        EXPECT_EQ(refusal("/api/v1/register", body)["code"], 1000) << key;
        EXPECT_EQ(refusal("/api/v1/forget", body)["code"], 1000) << key;
    }
    Json device = full;
    device["account_type"] = "APPLE_UID";
    EXPECT_EQ(refusal("/api/v1/register", device)["code"], 1000);
    EXPECT_EQ(refusal("/api/v1/device_code", Json::object())["code"], 1000);
    // A member of the wrong type is refused like a missing one: here a number in place of text.
    EXPECT_EQ(refusal("/api/v1/device_code", {{"email", 5}})["code"], 1000);

    // The bind route sits behind a session, so the client's own token is sent and the refusal is
    // about the body. The message has to name the missing member.
    const QList<QPair<QByteArray, QByteArray>> auth{{"Authorization", user->authorization().toUtf8()}};
    const Json bind = refusal("/api/v1/auth/user/bind", full, auth);
    EXPECT_EQ(bind["code"], 1000);
    EXPECT_NE(bind["message"].get<std::string>().find("platform"), std::string::npos);
}

TEST_F(AccountScreens, DeviceListMarksThisDeviceAndSignsOthersOut) {
    // Two devices are added to the account that this client is signed in to, which with its own
    // makes the three rows expected below.
    backend->call("POST", "/__test/add_devices",
                  {{"token", toStd(user->authorization())},
                   {"devices", {{{"platform", "Android"}, {"device_id", "phone-1"}}, {{"platform", "macOS"}, {"device_id", "mac-1"}}}}});
    DevicePage page;
    EXPECT_FALSE(page.loaded());
    await(page.loadData());
    const QVariantList rows = page.rows();
    ASSERT_EQ(rows.size(), 3);
    int own = 0;
    for (const QVariant& row : rows) {
        const QVariantMap map = row.toMap();
        // A bool adds 0 or 1, so a sum of 1 means that exactly one row is marked as this device.
        own += map["own"].toBool();
        // A row without a login time shows "-", so 19 characters tells that a formatted time is
        // present.
        EXPECT_EQ(map["loginTime"].toString().size(), 19) << map["loginTime"].toString().toStdString();
    }
    EXPECT_EQ(own, 1);
    EXPECT_EQ(rows[0].toMap()["own"], true);

    // A refused sign-out still reloads the list and shows the message.
    backend->fault({{"path", "/api/v1/auth/device/logout"}, {"count", 1},
                    {"json", {{"code", 1006}, {"message", "设备不存在"}, {"data", nullptr}}}});
    // This device is alone in being marked and comes first, so the second row is certain to be
    // another device.
    const int otherId = rows[1].toMap()["id"].toInt();
    // With the first load's request dropped, the single device_list request awaited below can only
    // be the reload after the refusal.
    backend->clearRequests();
    auto refused = page.logoutDevice(otherId);
    answerPrompt(1);
    await(std::move(refused));
    EXPECT_EQ(toasts().constLast(), "设备不存在");
    EXPECT_TRUE(waitUntil([this] { return backend->count(QStringLiteral("/api/v1/auth/device_list")) == 1; }));

    // The fault was good for one request, so the same sign-out now reaches the backend's normal
    // answer and three rows become two.
    auto accepted = page.logoutDevice(otherId);
    answerPrompt(1);
    await(std::move(accepted));
    EXPECT_EQ(toasts().constLast(), "success");
    EXPECT_TRUE(waitUntil([&] { return page.rows().size() == 2; }));
    // Both the refused and the accepted attempt are recorded since the last clear; back() picks
    // the accepted one. The body carries the id and nothing else.
    EXPECT_EQ(Json::parse(backend->requests(QStringLiteral("/api/v1/auth/device/logout")).back()["body"].get<std::string>()),
              (Json{{"id", otherId}}));

    // "取消" sends nothing.
    backend->clearRequests();
    auto cancelled = page.logoutDevice(otherId);
    answerPrompt(0);
    await(std::move(cancelled));
    EXPECT_EQ(backend->count(QStringLiteral("/api/v1/auth/device/logout")), 0);
}

TEST_F(AccountScreens, DeviceListAnswersAndTheirViews) {
    struct Case {
        const char* name;
        Json reply;
        bool loaded;
        int rows;
    };
    // Whatever the reply, the page counts as loaded, so a view can tell an empty list from one
    // still loading. An id given as text makes the record unreadable and yields no row, while a
    // missing login time keeps the row and shows "-".
    const Case cases[] = {
        {"empty array", {{"code", 0}, {"message", "success"}, {"data", Json::array()}}, true, 0},
        {"no data on first load", {{"code", 0}, {"message", "success"}, {"data", nullptr}}, true, 0},
        {"refused", {{"code", 1401}, {"message", "请先登录"}, {"data", nullptr}}, true, 0},
        {"unreadable", {{"code", 0}, {"message", "success"}, {"data", {{{"id", "one"}}}}}, true, 0},
        {"without login time", {{"code", 0}, {"message", "success"}, {"data", {{{"id", 7}, {"platform", "Windows"}, {"device_id", "x"}}}}}, true, 1},
    };
    for (const Case& c : cases) {
        // These faults have no count, so the previous case's reply would stay in force if it were
        // not cleared.
        backend->clearFaults();
        backend->fault({{"path", "/api/v1/auth/device_list"}, {"json", c.reply}});
        // A new page per case, so rows from one reply cannot be carried into the next.
        DevicePage page;
        await(page.loadData());
        EXPECT_EQ(page.loaded(), c.loaded) << c.name;
        EXPECT_EQ(page.rows().size(), c.rows) << c.name;
        if (c.rows == 1) EXPECT_EQ(page.rows()[0].toMap()["loginTime"], "-");
    }
    TestSupport::spin(100);
    EXPECT_TRUE(ServiceRegistry::find<Overlay>()->toasts().isEmpty()); // a failed list says nothing

    // Loaded again (a pull), the list fills once the backend answers.
    backend->clearFaults();
    DevicePage page;
    // One 502, then normal answers: the first load ends loaded but empty, and the second brings
    // the one row of this device.
    backend->fault({{"path", "/api/v1/auth/device_list"}, {"status", 502}, {"count", 1}});
    await(page.loadData());
    EXPECT_TRUE(page.loaded());
    EXPECT_TRUE(page.rows().isEmpty());
    await(page.loadData());
    EXPECT_EQ(page.rows().size(), 1);
}

// "已退出" only for a device that was signed out.
TEST_F(AccountScreens, ADeviceSignOutThatDidNotHappenSaysWhatWentWrong) {
    // With a server error or an empty message the text comes from the client. Success with an
    // empty message gives "已退出"; when the backend does send words, as in the device list test,
    // those are shown instead.
    struct Case {
        const char* name;
        Json fault;
        const char* toast;
    } cases[] = {
        {"server error", {{"status", 500}}, "网络异常，请稍后重试"},
        {"refused without words", {{"json", {{"code", 1006}, {"message", ""}, {"data", nullptr}}}}, "请求失败，请稍后重试"},
        {"signed out", {{"json", {{"code", 0}, {"message", ""}, {"data", nullptr}}}}, "已退出"},
    };
    DevicePage page;
    await(page.loadData());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json fault = c.fault;
        fault["path"] = "/api/v1/auth/device/logout";
        fault["count"] = 1;
        backend->fault(fault);
        // The injected fault answers this request, so the id does not have to belong to a listed
        // device.
        auto signingOut = page.logoutDevice(7);
        answerPrompt(1);
        await(std::move(signingOut));
        EXPECT_EQ(toasts().constLast(), QString::fromUtf8(c.toast));
    }
}

TEST_F(AccountScreens, AccountDeletionAsksForAMailAndLeavesEverythingAsItWas) {
    QList<QUrl> opened;
    // Records the address instead of starting a mail program. Returning true reports it as opened,
    // which keeps the clipboard fallback out of this part.
    Dialogs::setUrlOpener([&opened](const QUrl& url) {
        opened << url;
        return true;
    });
    // Compared again after the confirmed request: asking for deletion must change neither the
    // stored session nor send the backend anything.
    const Json storedBefore = await(SpUtil::getMap(QStringLiteral("token_info")));
    backend->clearRequests();

    MineModalWidget menu;
    auto cancelled = menu.deleteAccount();
    answerPrompt(0);
    await(std::move(cancelled));
    EXPECT_TRUE(opened.isEmpty());

    auto confirmed = menu.deleteAccount();
    answerPrompt(1);
    await(std::move(confirmed));
    // Fatal on failure, since the lines below index the first entry. The cancelled attempt opened
    // nothing, so the one entry belongs to the confirmed one.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].scheme(), "mailto");
    EXPECT_EQ(opened[0].path(), "support@quillnet.invalid");
    // Subject and body are percent-encoded in the address; decoding them fully lets the shown id
    // be found as plain text.
    const QUrlQuery query(opened[0]);
    EXPECT_TRUE(query.queryItemValue("subject", QUrl::FullyDecoded).contains(user->showId()));
    EXPECT_TRUE(query.queryItemValue("body", QUrl::FullyDecoded).contains(user->showId()));
    EXPECT_EQ(toasts().constLast(), "请发送邮件以完成注销申请");
    EXPECT_TRUE(user->isLogin());
    EXPECT_EQ(await(SpUtil::getMap(QStringLiteral("token_info"))), storedBefore);
    EXPECT_TRUE(backend->requests().empty()) << backend->requests().dump();

    // Without a mail program the address goes to the clipboard, and the toast says so.
    Dialogs::setUrlOpener([](const QUrl&) { return false; });
    // Emptied first, so that text left from before cannot satisfy the check.
    QGuiApplication::clipboard()->clear();
    auto unopened = menu.deleteAccount();
    answerPrompt(1);
    await(std::move(unopened));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "support@quillnet.invalid");
    EXPECT_EQ(toasts().constLast(), "邮箱地址已复制到剪贴板");
    EXPECT_TRUE(user->isLogin());
}

TEST_F(AccountScreens, ConsentIsStoredBeforeTheDialogCloses) {
    // Both values mean that consent is still needed: 2 is what declining stores, as checked below,
    // and accepting stores 1. A user who declined is therefore asked again.
    for (const int stored : {0, 2}) {
        SpUtil::setDataNow(QStringLiteral("userConsentAccepted"), stored);
        EXPECT_TRUE(ConsentDialog::needsConsent()) << stored;
    }
    QList<int> quits;
    // Takes the place of quitting the application, so the test survives a refusal and can check
    // the exit code.
    ConsentDialog::setQuitHandler([&quits](int code) { quits << code; });

    auto declined = ConsentDialog::runConsentCheck();
    answerPrompt(0, ConsentDialog::kKind);
    await(std::move(declined));
    EXPECT_EQ(quits, QList<int>{-1});
    EXPECT_EQ(SpUtil::getData<int>(QStringLiteral("userConsentAccepted")), 2);

    // Accepted, declined and unanswered are 1, 2 and 0, so -1 remains only if the closed handler
    // did not run for this dialog.
    int storedAtClose = -1;
    QObject::connect(ServiceRegistry::find<Dialogs>(), &Dialogs::closed, [&](int, const QString& kind, int) {
        // Read inside the signal, not after the await: a value stored just after closing would
        // look correct later but is caught here.
        if (kind == ConsentDialog::kKind) storedAtClose = SpUtil::getData<int>(QStringLiteral("userConsentAccepted"));
    });
    auto accepted = ConsentDialog::showAndroidConsentDialog();
    answerPrompt(1, ConsentDialog::kKind);
    EXPECT_TRUE(await(std::move(accepted)));
    EXPECT_EQ(storedAtClose, 1);
    EXPECT_FALSE(ConsentDialog::needsConsent());
    // Drops the -1 from the refusal, so the final check speaks for the second consent check alone.
    // That check is awaited with nobody answering, so it has to finish without opening a dialog.
    quits.clear();
    await(ConsentDialog::runConsentCheck());
    EXPECT_TRUE(ServiceRegistry::find<Dialogs>()->openKinds().isEmpty());
    EXPECT_TRUE(quits.isEmpty());
}

// Frames can come back to back at start (the window's own, then the home page's): the check still
// runs once, after the first of them.
TEST_F(AccountScreens, ConsentCheckRunsOnceForFramesInQuickSuccession) {
    SpUtil::setDataNow(QStringLiteral("userConsentAccepted"), 0);
    QQuickWindow window;
    int opened = 0;
    // Counts openings over time, so a second dialog is noticed even if the first had closed by
    // then; the openKinds count below sees just those open together.
    QObject::connect(ServiceRegistry::find<Dialogs>(), &Dialogs::openKindsChanged, [&opened] {
        if (ServiceRegistry::find<Dialogs>()->openKinds().contains(ConsentDialog::kKind)) ++opened;
    });
    ConsentDialog::scheduleConsentCheck(&window);
    // The signal is emitted by hand twice with no event loop turn in between, so the second frame
    // arrives before anything the first one queued has run.
    Q_EMIT window.frameSwapped();
    Q_EMIT window.frameSwapped();
    ASSERT_TRUE(waitUntil([] { return ServiceRegistry::find<Dialogs>()->openKinds().contains(ConsentDialog::kKind); }));
    TestSupport::spin(300);
    EXPECT_EQ(ServiceRegistry::find<Dialogs>()->openKinds().count(ConsentDialog::kKind), 1);
    EXPECT_EQ(opened, 1);
}

namespace {
// The current device session as an e-mail session, as a binding leaves it.
void becomeEmailSession(UserController* user) {
    // Changes one flag in a copy of the current login and installs it, so token and account id
    // stay the same. No code or bind request is needed, but the backend is not told either.
    LoginInfo bound = user->loginInfo();
    bound.isLoginUid = false;
    await(user->setLogin(bound));
}
} // namespace

// A second press while a form's action is under way does nothing, and the button says it is busy.
TEST_F(AccountScreens, ASecondPressWhileAFormsActionRunsSendsNothing) {
    // Binding.
    backend->fault({{"path", "/api/v1/auth/user/bind"}, {"delay_ms", 300}});
    // The delayed reply keeps the binding under way for 300 ms, long enough for the second press
    // to fall inside it.
    BindPage bind;
    bind.setEmail(QStringLiteral("bound@example.com"));
    await(bind.sendCode());
    bind.setCode(backend->mailCode(QStringLiteral("bound@example.com")));
    bind.setPassword(QStringLiteral("pw"));
    bind.setConfirmation(QStringLiteral("pw"));
    auto binding = bind.bind();
    EXPECT_TRUE(bind.busy());
    bind.handlerBind();
    await(std::move(binding));
    EXPECT_FALSE(bind.busy());
    EXPECT_EQ(backend->count(QStringLiteral("/api/v1/auth/user/bind")), 1);
    // A second attempt that came back refused would have left this toast behind.
    EXPECT_FALSE(toasts().contains(QStringLiteral("验证码错误")));
    EXPECT_TRUE(HeaderView::isEmailSession(user));

    // Registration, which signs in after.
    backend->fault({{"path", "/api/v1/register"}, {"delay_ms", 300}});
    {
        // The page lives in a block of its own, so it is gone before the next login page is built.
        OpenLoginPage login;
        login.page.setAgreed(true);
        login.page.setMode(QStringLiteral("1"));
        login.form()->setEmail(QStringLiteral("new@example.com"));
        await(login.form()->sendCode());
        login.form()->setCode(backend->mailCode(QStringLiteral("new@example.com")));
        login.form()->setPassword(QStringLiteral("pw"));
        login.form()->setConfirmation(QStringLiteral("pw"));
        backend->clearRequests();
        auto registering = login.form()->handlerSubmit();
        // In mode "1" the main button submits the registration, so this is a true second press.
        // The one login counted below is the sign-in that follows registering.
        login.form()->handlerMainButton();
        await(std::move(registering));
        EXPECT_EQ(backend->count(QStringLiteral("/api/v1/register")), 1);
        EXPECT_EQ(backend->count(QStringLiteral("/api/v1/login")), 1);
    }

    // Sign-in: a second one would put the first session offline at once.
    backend->fault({{"path", "/api/v1/login"}, {"delay_ms", 300}});
    OpenLoginPage login;
    login.page.setAgreed(true);
    login.form()->setEmail(QStringLiteral("bound@example.com"));
    login.form()->setPassword(QStringLiteral("pw"));
    backend->clearRequests();
    auto signingIn = login.form()->handlerLogin();
    login.form()->handlerMainButton();
    await(std::move(signingIn));
    // The session is already an e-mail one, left by the registration, so the kind alone proves
    // nothing. The account name has to change from the new address to the bound one.
    ASSERT_TRUE(waitUntil([this] { return user->loginInfo().account == "bound@example.com" && user->hasUserInfo(); }));
    // Time for a second sign-in to show up before counting and before the session is checked once
    // more.
    TestSupport::spin(300);
    EXPECT_EQ(backend->count(QStringLiteral("/api/v1/login")), 1);
    EXPECT_EQ(user->loginInfo().account, "bound@example.com");
    EXPECT_TRUE(HeaderView::isEmailSession(user));
}

// What the backend did for a page that was closed before its answer is taken up all the same.
TEST_F(AccountScreens, AnActionWhosePageClosedStillTakesUpTheSession) {
    // Binding.
    backend->fault({{"path", "/api/v1/auth/user/bind"}, {"delay_ms", 300}});
    auto bind = std::make_unique<BindPage>();
    bind->setEmail(QStringLiteral("bound@example.com"));
    await(bind->sendCode());
    bind->setCode(backend->mailCode(QStringLiteral("bound@example.com")));
    bind->setPassword(QStringLiteral("pw"));
    bind->setConfirmation(QStringLiteral("pw"));
    // Started through the button handler, as nothing may be awaited: the page is destroyed while
    // the delayed reply is on its way. The session must then be installed by something that
    // outlives the page.
    bind->handlerBind();
    bind.reset();
    ASSERT_TRUE(waitUntil([this] { return HeaderView::isEmailSession(user); }));
    EXPECT_EQ(await(SpUtil::getMap(QStringLiteral("token_info")))["is_login_uid"], false);

    // Registration with the terms accepted, then its sign-in.
    backend->fault({{"path", "/api/v1/register"}, {"delay_ms", 300}});
    auto registration = std::make_unique<OpenLoginPage>();
    registration->page.setAgreed(true);
    registration->page.setMode(QStringLiteral("1"));
    registration->form()->setEmail(QStringLiteral("new@example.com"));
    await(registration->form()->sendCode());
    registration->form()->setCode(backend->mailCode(QStringLiteral("new@example.com")));
    registration->form()->setPassword(QStringLiteral("pw"));
    registration->form()->setConfirmation(QStringLiteral("pw"));
    registration->form()->handlerMainButton();
    registration.reset();
    // From here on an e-mail session is already in place, so the tests wait for the account name
    // and not for the kind of session. Registering and signing in are two requests, and the second
    // is sent after the page has gone.
    ASSERT_TRUE(waitUntil([this] { return user->loginInfo().account == "new@example.com"; }));
    EXPECT_EQ(toasts().constLast(), "已登录");

    // Sign-in.
    backend->fault({{"path", "/api/v1/login"}, {"delay_ms", 300}});
    auto login = std::make_unique<OpenLoginPage>();
    login->page.setAgreed(true);
    // Signs back in to the account bound in the first part, so the name changes again and the wait
    // below cannot pass at once.
    login->form()->setEmail(QStringLiteral("bound@example.com"));
    login->form()->setPassword(QStringLiteral("pw"));
    login->form()->handlerMainButton();
    login.reset();
    ASSERT_TRUE(waitUntil([this] { return user->loginInfo().account == "bound@example.com" && user->hasUserInfo(); }));
    EXPECT_TRUE(HeaderView::isEmailSession(user));
}

// While a sign-out runs, the card's button does nothing (in a card of a menu opened again too):
// one logout, one new device account.
TEST_F(AccountScreens, ASecondSignOutWhileTheFirstRunsDoesNothing) {
    // The card offers to sign out of an e-mail session; changing the flag locally gets there
    // without mailing a code.
    becomeEmailSession(user);
    // Kept to tell the new session from the old one: being a device session with a profile is not
    // enough, the token has to differ as well.
    const QString oldToken = user->authorization();
    backend->fault({{"path", "/api/v1/auth/logout/*"}, {"delay_ms", 500}});
    backend->clearRequests();
    HeaderView card;
    card.handlerButton();
    answerPrompt(1);
    EXPECT_TRUE(card.busy());
    card.handlerButton();
    // A card built in the middle of the sign-out reports busy too, so the state must be held
    // outside the single card.
    HeaderView reopened;
    EXPECT_TRUE(reopened.busy());
    reopened.handlerButton();
    // 100 ms is well within the 500 ms the logout is held back, so the sign-out is still running
    // when no new question is found open.
    TestSupport::spin(100);
    EXPECT_TRUE(ServiceRegistry::find<Dialogs>()->openKinds().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return user->isLoginUid() && user->hasUserInfo() && user->authorization() != oldToken; }));
    TestSupport::spin(300);
    EXPECT_FALSE(card.busy());
    EXPECT_EQ(backend->count(QStringLiteral("/api/v1/auth/logout/*")), 1);
    // The one login is the new device account signing in after the logout; a second sign-out would
    // have brought another.
    EXPECT_EQ(backend->count(QStringLiteral("/api/v1/login")), 1);
}
