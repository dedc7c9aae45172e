#include "LoginEmailView.h"

#include "CryptoUtils.h"
#include "EmailPattern.h"
#include "Logger.h"
#include "LoginInfo.h"
#include "LoginPage.h"
#include "Overlay.h"
#include "Prompt.h"
#include "ReplyText.h"
#include "ServiceRegistry.h"
#include "UserController.h"
#include "UserRequest.h"

namespace {
// The record a successful sign-in answered with; nothing when it cannot be read.
std::optional<LoginInfo> signedInRecord(const Json& data) {
    try {
        return LoginInfo::fromJson(data);
    } catch (const std::exception& e) {
        Log::warning(QStringLiteral("sign-in reply unreadable: ") + Log::describe(e));
        return std::nullopt;
    }
}
} // namespace

LoginEmailView::LoginEmailView(LoginPage* page) : EmailForm(page), m_page(page) {}

void LoginEmailView::handlerMainButton() {
    if (m_page->mode() == QLatin1String("0"))
        handlerLogin();
    else
        handlerSubmit();
}

QCoro::Task<> LoginEmailView::sendCode() {
    const std::optional<BaseResponse> reply = co_await requestCode();
    if (!reply) co_return;
    Log::debug(QStringLiteral("send code: ") + reply->toString());
    if (reply->code == 0) co_return;
    // Nothing was mailed, so no countdown runs; the user learns why.
    const bool refused = reply->code != BaseResponse::kFailureCode;
    showToast(refused && reply->message.isEmpty() ? QStringLiteral("邮箱不存在") : ReplyText::of(*reply), Overlay::Error);
}

QCoro::Task<> LoginEmailView::handlerLogin() {
    if (!m_page->agreed()) co_return co_await askAgreement();
    const std::optional<ActionGate::Hold> hold = enterAction();
    if (!hold) co_return;
    co_await login(email(), password());
}

QCoro::Task<> LoginEmailView::askAgreement() {
    const std::optional<ActionGate::Hold> hold = m_question.enter();
    if (!hold) co_return;
    QPointer self(this);
    // The prompt says why; a toast with the same words over it would only say it twice.
    const int choice = co_await showAgreeView();
    // Ticking is all the prompt does: the user presses "登录" again.
    if (self && choice == 1) m_page->setAgreed(true);
}

QCoro::Task<> LoginEmailView::login(QString email, QString password) {
    QPointer self(this);
    if (!m_page->agreed()) co_return co_await askAgreement();
    if (email.isEmpty()) co_return showToast(kFillIn);
    if (!EmailPattern::matches(email)) co_return showToast(QStringLiteral("邮件格式错误"));
    if (password.isEmpty()) co_return showToast(kFillIn);
    co_await signIn(self, email, password);
}

QCoro::Task<> LoginEmailView::signIn(QPointer<LoginEmailView> form, QString email, QString password) {
    const Json body{{"account", email.toStdString()},
                    {"account_key", CryptoUtils::generateMd5(password).toStdString()},
                    {"account_type", "email"}}; // not a braced list across the wait
    const std::optional<BaseResponse> reply = co_await underOverlay(UserRequest::login(body));
    if (!reply) co_return;
    if (reply->code != 0) co_return showToast(ReplyText::of(*reply));
    const std::optional<LoginInfo> info = signedInRecord(reply->data);
    if (!info) co_return showToast(ReplyText::kNetworkFailure);
    showToast(QStringLiteral("已登录"));
    if (ServiceRegistry::has<UserController>()) ServiceRegistry::find<UserController>()->setLogin(*info); // not awaited
    if (form) form->m_page->close();
}

QCoro::Task<> LoginEmailView::handlerSubmit() {
    std::optional<ActionGate::Hold> hold = enterAction();
    if (!hold) co_return;
    if (const QString problem = registrationProblem(); !problem.isEmpty()) co_return showToast(problem);
    QPointer self(this);
    const QString address = email();
    const QString secret = password();
    const bool agreed = m_page->agreed();
    const bool reset = m_page->mode() == QLatin1String("2");
    const Json body = accountBody();
    // Two plain waits: this compiler frees a task made inside a conditional expression too early.
    std::optional<BaseResponse> reply;
    if (reset) {
        reply = co_await underOverlay(UserRequest::forget(body));
    } else {
        reply = co_await underOverlay(UserRequest::register_(body));
    }
    if (!reply) co_return;
    Log::debug((reset ? QStringLiteral("forget: ") : QStringLiteral("register: ")) + reply->toString());
    if (reply->code != 0) co_return showToast(ReplyText::of(*reply), Overlay::Error);
    // The new account (or password) signs in at once, provided the terms are accepted. With the
    // page gone nobody can accept them any more, so only terms accepted before sign in.
    if (self) {
        // The registration is done: a question about the terms waits without the spinner.
        if (!m_page->agreed()) hold.reset();
        co_await login(address, secret);
    } else if (agreed) {
        co_await signIn(self, address, secret);
    }
}
