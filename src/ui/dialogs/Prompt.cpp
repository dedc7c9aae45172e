/*
 * Puts a question to the user as a dialog and lets a coroutine wait for the choice. ask() covers
 * the whole round; callers with work to do before closing use open() and answerOf() and close the
 * dialog themselves.
 */
#include "Prompt.h"

#include "Dialogs.h"
#include "ServiceRegistry.h"

#include <QCoroSignal>
#include <QUrl>

namespace Prompt {

int open(const Question& question) {
    return ServiceRegistry::find<Dialogs>()->open(DialogKind::Prompt, {{QStringLiteral("title"), question.title},
                                                          {QStringLiteral("message"), question.message},
                                                          {QStringLiteral("confirmText"), question.confirmText},
                                                          {QStringLiteral("cancelText"), question.cancelText},
                                                          {QStringLiteral("dangerConfirm"), question.dangerConfirm},
                                                          {QStringLiteral("objectName"), question.name}});
}

QCoro::Task<int> answerOf(int id) {
    Dialogs* dialogs = ServiceRegistry::find<Dialogs>();
    // A dialog that is gone sends no more answers, so waiting for one would never end.
    if (!dialogs->isOpen(id)) co_return 0;
    dialogs->awaitAnswer(id);
    for (;;) {
        // The signal is shared by every dialog, so answers for others are skipped: while waiting
        // for 3, an answer for 2 just goes round again.
        const auto [answeredId, result] = co_await qCoro(dialogs, &Dialogs::answered);
        if (answeredId == id) co_return result;
    }
}

QCoro::Task<int> ask(Question question) {
    const int id = open(question);
    const int result = co_await answerOf(id);
    // If the dialog was closed rather than answered, its entry is already gone and this call does
    // nothing.
    ServiceRegistry::find<Dialogs>()->close(id, result);
    co_return result;
}

} // namespace Prompt

QCoro::Task<int> showAgreeView() {
    Prompt::Question question;
    question.message = QStringLiteral("请先阅读并且同意服务协议");
    question.name = QStringLiteral("agreePrompt");
    co_return co_await Prompt::ask(question);
}

QCoro::Task<QString> handlerExitLogin() {
    Prompt::Question question;
    question.message = QStringLiteral("您确定要退出登录吗");
    question.name = QStringLiteral("exitLoginPrompt");
    co_return co_await Prompt::ask(question) == 1 ? QStringLiteral("1") : QStringLiteral("0");
}
