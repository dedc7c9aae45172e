#include "BindPage.h"

#include "Logger.h"
#include "LoginInfo.h"
#include "Navigator.h"
#include "Overlay.h"
#include "ReplyText.h"
#include "ServiceRegistry.h"
#include "UserController.h"
#include "UserRequest.h"

const QString BindPage::kPageName = QStringLiteral("BindPage");

BindPage::BindPage(QObject* parent) : EmailForm(parent) {}

QCoro::Task<> BindPage::sendCode() {
    const std::optional<BaseResponse> reply = co_await requestCode();
    // Nothing was mailed, so no countdown runs; the user learns why.
    if (reply && reply->code != 0) showToast(ReplyText::of(*reply), Overlay::Error);
}

QCoro::Task<> BindPage::bind() {
    const std::optional<ActionGate::Hold> hold = enterAction();
    if (!hold) co_return;
    if (const QString problem = registrationProblem(); !problem.isEmpty()) co_return showToast(problem);
    QPointer self(this);
    const std::optional<BaseResponse> reply = co_await underOverlay(UserRequest::bindAccount(accountBody()));
    if (!reply) co_return;
    Log::debug(QStringLiteral("bind: ") + reply->toString());
    if (reply->code != 0) co_return showToast(ReplyText::of(*reply));

    // The backend has bound the address: the session becomes an e-mail session even when the
    // page was closed meanwhile.
    if (ServiceRegistry::has<UserController>()) {
        UserController* user = ServiceRegistry::find<UserController>();
        // The same account, now with an e-mail: stored again and its profile refreshed.
        LoginInfo info = user->loginInfo();
        info.isLoginUid = false;
        ServiceRegistry::find<Overlay>()->showLoading();
        co_await user->setLogin(info);
        ServiceRegistry::find<Overlay>()->dismissLoading();
    }
    if (self) ServiceRegistry::find<Navigator>()->closePage(kPageName);
}
