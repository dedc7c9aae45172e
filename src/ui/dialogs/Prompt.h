#pragma once

#include <QString>

#include <QCoroTask>

namespace DialogKind {
inline const QString Prompt = QStringLiteral("PromptDialog");
}

// A small modal question: a title, a text and two buttons, "取消" on the left and the
// confirming one on the right in every prompt. The view only reports the choice (1 for the
// confirming button, 0 for the other); the opener closes the dialog, so it can keep it open
// while the work the choice starts is under way.
namespace Prompt {

struct Question {
    QString title = QStringLiteral("提示!");
    QString message;
    QString confirmText = QStringLiteral("确定");
    QString cancelText = QStringLiteral("取消");
    bool dangerConfirm = false;
    QString name = QStringLiteral("promptDialog"); // the view's object name
};

int open(const Question& question);
// The next choice made in dialog `id` (it takes one from now on), or the result it was closed
// with; 0 when it is not open.
QCoro::Task<int> answerOf(int id);
// Opens, waits for the choice, closes and returns the choice.
QCoro::Task<int> ask(Question question);

} // namespace Prompt

// The prompt before sign-in: 1 for "确定", 0 for "取消". Only answers; the caller decides.
QCoro::Task<int> showAgreeView();
// The sign-out confirmation: "1" for "确定", "0" for "取消". Only asks; the caller acts.
QCoro::Task<QString> handlerExitLogin();
