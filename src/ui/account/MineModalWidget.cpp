/*
 * Carries out the choices of the account menu. open() asks the session controller for the user's
 * data; openEntry() maps an entry name to a page to push, or starts the support chat or a share.
 * deleteAccount() erases nothing itself: after a confirmation it opens a prepared e-mail request,
 * or copies the support address when that cannot be opened.
 */
#include "MineModalWidget.h"

#include "AboutPage.h"
#include "AppSettings.h"
#include "BindPage.h"
#include "CustomerService.h"
#include "Dialogs.h"
#include "FunctionSettingPage.h"
#include "HelperPage.h"
#include "Logger.h"
#include "MineModalDialog.h"
#include "Navigator.h"
#include "Overlay.h"
#include "Prompt.h"
#include "ServiceRegistry.h"
#include "ShareUtil.h"
#include "UserController.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHash>
#include <QUrlQuery>

namespace {
// Where each entry that opens a page leads (entry name -> page name); support and share are
// actions.
const QHash<QString, QString>& entryPages() {
    static const QHash<QString, QString> pages{{QStringLiteral("bind"), BindPage::kPageName},
                                               {QStringLiteral("setting"), FunctionSettingPage::kPageName},
                                               {QStringLiteral("help"), HelperPage::kPageName},
                                               {QStringLiteral("about"), AboutPage::kPageName}};
    return pages;
}
} // namespace

void MineModalWidget::open() {
    if (ServiceRegistry::has<UserController>()) ServiceRegistry::find<UserController>()->getUserInfo(true);
}

void MineModalWidget::openEntry(const QString& entry) {
    // Support leaves the menu; every other entry opens on top of it.
    if (entry == QLatin1String("customer")) {
        Q_EMIT ServiceRegistry::find<MineModalDialog>()->dismissRequested();
        // Not awaited: the menu need not stay for the chat, and openChat() logs its own failures.
        CustomerService::openChat();
        return;
    }
    if (entry == QLatin1String("share")) {
        ShareUtil::shareApp();
        return;
    }
    const QString page = entryPages().value(entry);
    // QHash::value() gives an empty string for an unknown name, so a misspelt entry is logged and
    // no page is pushed.
    if (page.isEmpty()) {
        Log::error(QStringLiteral("account menu: no entry ") + entry);
        return;
    }
    ServiceRegistry::find<Navigator>()->push(page);
}

QUrl MineModalWidget::deletionMail(const QString& supportAddress, const QString& showId) {
    QUrl mail(QStringLiteral("mailto:") + supportAddress);
    QUrlQuery query;
    // For display id 1234 the subject ends in (ID: 1234), and the body names the same id.
    query.addQueryItem(QStringLiteral("subject"), QStringLiteral("注销账号申请 (ID: %1)").arg(showId));
    query.addQueryItem(QStringLiteral("body"),
                       QStringLiteral("您好，\r\n\r\n我申请注销我的 Quillnet 账号，账号 ID：%1。\r\n请在处理完成后回复此邮件。\r\n\r\n谢谢。").arg(showId));
    mail.setQuery(query);
    return mail;
}

QCoro::Task<> MineModalWidget::deleteAccount() {
    const std::optional<ActionGate::Hold> hold = m_deletion.enter();
    UserController* user = ServiceRegistry::has<UserController>() ? ServiceRegistry::find<UserController>() : nullptr;
    // The order matters: user is tested for null before isLogin() is called. A second call while
    // the question is open ends here, having no hold.
    if (!hold || !user || !user->isLogin()) co_return;
    Prompt::Question question;
    question.title = QStringLiteral("确认注销");
    question.message = QStringLiteral("注销后将清除所有数据，确定要注销吗？");
    question.dangerConfirm = true;
    question.name = QStringLiteral("deleteAccountPrompt");
    // Any answer but 1 ends the request before a mail is prepared.
    if (co_await Prompt::ask(question) != 1) co_return;
    const QString address = AppSettings::supportEmail();
    const QUrl mail = deletionMail(address, user->showId());
    if (co_await Dialogs::openExternalUrlOrLog(mail, QStringLiteral("account deletion"))) {
        showToast(QStringLiteral("请发送邮件以完成注销申请"));
        co_return;
    }
    // Reached when the mail link did not open: the user can still write to the address by hand.
    QGuiApplication::clipboard()->setText(address);
    showToast(QStringLiteral("邮箱地址已复制到剪贴板"), Overlay::Info);
}
