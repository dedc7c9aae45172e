#include "LoginEmailView.h"

#include "CrytoUtils.h"
#include "EmailPattern.h"
#include "Logger.h"
#include "LoginInfo.h"
#include "LoginPageNew.h"
#include "Overlay.h"
#include "Prompt.h"
#include "ServiceRegistry.h"
#include "UserController.h"
#include "UserRequest.h"

LoginEmailView::LoginEmailView(LoginPageNew* page) : EmailForm(page), m_page(page) {}

void LoginEmailView::handlerMainButton() {
    if (m_page->mode() == QLatin1String("0"))
        handlerLogin();
    else
        handlerSubmit();
}

QCoro::Task<> LoginEmailView::sendCode() {
    QPointer self(this);
    const std::optional<BaseResponse> reply = co_await requestCode();
    if (!reply || !self) co_return;
    Log::debug(QStringLiteral("send code: ") + reply->toString());
    if (reply->code == 0)
        showCountdownNumber();
    else // the countdown runs on either way
        showToast(reply->message.isEmpty() ? QStringLiteral("邮箱不存在") : reply->message, Overlay::Error);
}

QCoro::Task<> LoginEmailView::handlerLogin() {
    QPointer self(this);
    if (!m_page->agreed()) {
        showToast(QStringLiteral("请先阅读并且同意服务协议"));
        const int choice = co_await showAgreeView();
        // Ticking is all the prompt does: the user presses "登录" again.
        if (self && choice == 1) m_page->setAgreed(true);
        co_return;
    }
    if (email().isEmpty()) co_return showToast(kFillIn);
    if (!EmailPattern::matches(email())) co_return showToast(QStringLiteral("邮件格式错误"));
    if (password().isEmpty()) co_return showToast(kFillIn);

    const Json body{{"account", email().toStdString()},
                    {"account_key", CrytoUtils::generateMd5(password()).toStdString()},
                    {"account_type", "email"}}; // not a braced list across the wait
    const std::optional<BaseResponse> reply = co_await underOverlay(UserRequest::login(body));
    if (!self || !reply) co_return;
    if (reply->code != 0) co_return showToast(refusalText(*reply));
    LoginInfo info;
    try {
        info = LoginInfo::fromJson(reply->data);
    } catch (const std::exception& e) {
        Log::warning(QStringLiteral("sign-in reply unreadable: ") + Log::describe(e));
        co_return showToast(refusalText(BaseResponse{}));
    }
    showToast(QStringLiteral("已登录"));
    if (ServiceRegistry::has<UserController>()) ServiceRegistry::find<UserController>()->setLogin(info); // not awaited
    m_page->close();
}

QCoro::Task<> LoginEmailView::handlerSubmit() {
    if (const QString problem = registrationProblem(); !problem.isEmpty()) co_return showToast(problem);
    QPointer self(this);
    const bool reset = m_page->mode() == QLatin1String("2");
    // Two plain waits: this compiler frees a task made inside a conditional expression too early.
    std::optional<BaseResponse> reply;
    if (reset)
        reply = co_await underOverlay(UserRequest::forget(accountBody()));
    else
        reply = co_await underOverlay(UserRequest::register_(accountBody()));
    if (!self || !reply) co_return;
    Log::debug((reset ? QStringLiteral("forget: ") : QStringLiteral("register: ")) + reply->toString());
    if (reply->code != 0) co_return showToast(refusalText(*reply), Overlay::Error);
    // The new account (or password) signs in at once, provided the terms are accepted.
    co_await handlerLogin();
}
