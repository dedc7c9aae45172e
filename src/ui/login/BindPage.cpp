#include "BindPage.h"

#include "Logger.h"
#include "LoginInfo.h"
#include "Navigator.h"
#include "Overlay.h"
#include "ServiceRegistry.h"
#include "UserController.h"
#include "UserRequest.h"

#include <QUrl>

const QString BindPage::kPageName = QStringLiteral("BindPage");

namespace {
// In the navigator's table before anything can ask for the page (tools and tests included).
} // namespace

BindPage::BindPage(QObject* parent) : EmailForm(parent) {}

QCoro::Task<> BindPage::sendCode() {
    QPointer self(this);
    const std::optional<BaseResponse> reply = co_await requestCode();
    // Whatever the answer, the button shows the countdown; this page names no refusal.
    if (reply && self) showCountdownNumber();
}

QCoro::Task<> BindPage::bind() {
    if (const QString problem = registrationProblem(); !problem.isEmpty()) co_return showToast(problem);
    QPointer self(this);
    const std::optional<BaseResponse> reply = co_await underOverlay(UserRequest::bindAccount(accountBody()));
    if (!self || !reply) co_return;
    Log::debug(QStringLiteral("bind: ") + reply->toString());
    if (reply->code != 0) co_return showToast(refusalText(*reply));

    UserController* user = ServiceRegistry::has<UserController>() ? ServiceRegistry::find<UserController>() : nullptr;
    if (user) {
        // The same account, now with an e-mail: stored again and its profile refreshed.
        LoginInfo info = user->loginInfo();
        info.isLoginUid = false;
        ServiceRegistry::find<Overlay>()->showLoading();
        co_await user->setLogin(info);
        ServiceRegistry::find<Overlay>()->dismissLoading();
    }
    if (!self) co_return;
    ServiceRegistry::find<Navigator>()->closePage(kPageName);
}
