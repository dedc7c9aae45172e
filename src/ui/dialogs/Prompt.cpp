#include "Prompt.h"

#include "Dialogs.h"
#include "ServiceRegistry.h"

#include <QCoroSignal>
#include <QUrl>

namespace Prompt {

int open(const Spec& spec) {
    return ServiceRegistry::find<Dialogs>()->open(DialogKind::Prompt, {{QStringLiteral("title"), spec.title},
                                                          {QStringLiteral("message"), spec.message},
                                                          {QStringLiteral("confirmText"), spec.confirmText},
                                                          {QStringLiteral("cancelText"), spec.cancelText},
                                                          {QStringLiteral("confirmFirst"), spec.confirmFirst},
                                                          {QStringLiteral("dangerConfirm"), spec.dangerConfirm},
                                                          {QStringLiteral("objectName"), spec.name}});
}

QCoro::Task<int> answerOf(int id) {
    Dialogs* dialogs = ServiceRegistry::find<Dialogs>();
    if (!dialogs->isOpen(id)) co_return 0;
    for (;;) {
        const auto [answeredId, result] = co_await qCoro(dialogs, &Dialogs::answered);
        if (answeredId == id) co_return result;
    }
}

QCoro::Task<int> ask(Spec spec) {
    const int id = open(spec);
    const int result = co_await answerOf(id);
    ServiceRegistry::find<Dialogs>()->close(id, result);
    co_return result;
}

} // namespace Prompt

QCoro::Task<int> showAgreeView() {
    Prompt::Spec spec;
    spec.message = QStringLiteral("请先阅读并且同意服务协议");
    spec.name = QStringLiteral("agreePrompt");
    co_return co_await Prompt::ask(spec);
}

QCoro::Task<QString> handlerExitLogin() {
    Prompt::Spec spec;
    spec.message = QStringLiteral("您确定要退出登录吗");
    spec.confirmFirst = true;
    spec.name = QStringLiteral("exitLoginPrompt");
    co_return co_await Prompt::ask(spec) == 1 ? QStringLiteral("1") : QStringLiteral("0");
}
