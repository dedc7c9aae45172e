/*
 * Backs the help page: it loads the server flag and package details, opens mail and web addresses,
 * and shows short help texts as dialogs. The web links go through _openOrCopy, which checks the
 * address, while the mail link goes straight to _jump. When nothing opens an address, _jump copies
 * it to the clipboard, so the user is left with something usable.
 */
#include "HelperPage.h"

#include "Dialogs.h"
#include "Logger.h"
#include "Overlay.h"
#include "ServerConfig.h"
#include "ServiceRegistry.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QUrlQuery>

#include <utility>

const QString HelperPage::kPageName = QStringLiteral("HelperPage");

HelperPage::HelperPage(QObject* parent) : QObject(parent) {}

// The config load may suspend, so the package details do not wait for the server's answer.
void HelperPage::componentComplete() {
    loadConfig();
    loadPackageInfo();
}

QCoro::Task<> HelperPage::loadConfig() {
    QPointer self(this);
    // Starts as true so that an exception below leaves the cards hidden.
    bool hide = true;
    try {
        hide = co_await ServerConfig::hideDownloadSections();
    } catch (const std::exception& e) {
        Log::warning(QStringLiteral("help: server flags unreadable, download cards stay hidden: ") + Log::describe(e));
    }
    // The flag is stored inverted. With hide true and the cards already hidden, both sides are
    // false and no signal is sent.
    if (!self || m_showExtraCards == !hide) co_return;
    m_showExtraCards = !hide;
    Q_EMIT showExtraCardsChanged();
}

void HelperPage::loadPackageInfo() {
    m_package = AppSettings::packageInfo();
    Q_EMIT packageInfoChanged();
}

QString HelperPage::supportEmail() const { return AppSettings::supportEmail(); }

// For version 1.2.0 the subject ends in "- 1.2.0", and the body repeats the version among the
// device details.
QUrl HelperPage::supportMail(const QString& address, const QString& version) {
    QUrl mail(QStringLiteral("mailto:") + address);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"), QStringLiteral("问题反馈 - ") + version);
    query.addQueryItem(QStringLiteral("body"), QStringLiteral("请详细描述您遇到的问题：\n\n设备信息：\n- 应用版本：") + version +
                                                   QStringLiteral("\n- 操作系统：windows\n\n问题描述：\n"));
    mail.setQuery(query);
    return mail;
}

void HelperPage::sendEmail() {
    const QString address = AppSettings::supportEmail();
    // The last text is empty because only _openOrCopy shows it, and this call bypasses that check.
    // The clipboard gets the bare address, not the whole mailto link.
    _jump(supportMail(address, AppSettings::packageInfo().version),
          {address, QStringLiteral("邮件客户端已启动"), QStringLiteral("邮箱地址已复制到剪贴板"), QString()});
}

void HelperPage::_openOrCopy(Jump jump) {
    const QUrl url(jump.address, QUrl::StrictMode);
    // A text such as "example.org/get" parses as a valid relative URL, so the scheme has to be
    // checked as well.
    if (!url.isValid() || url.scheme().isEmpty()) {
        Log::warning(QStringLiteral("help: not an address: ") + jump.address);
        showToast(jump.failed, Overlay::Error);
        return;
    }
    // The URL was built as its own object, so moving the jump away leaves it intact.
    _jump(url, std::move(jump));
}

QCoro::Task<> HelperPage::_jump(QUrl url, Jump jump) {
    // One flag serves the mail and both web links, so any press during a running request is
    // dropped without a toast.
    if (std::exchange(m_jumping, true)) co_return;
    QPointer self(this);
    const bool opened = co_await Dialogs::openExternalUrlOrLog(url, QStringLiteral("help"));
    // The page may be gone after the wait. The toast and the clipboard below use only the
    // coroutine's own copies, so they still work then.
    if (self) m_jumping = false;
    if (opened) {
        showToast(jump.opened, Overlay::Success);
        co_return;
    }
    // Nothing took it: the address itself is what the user can still use.
    QGuiApplication::clipboard()->setText(jump.address);
    showToast(jump.copied, Overlay::Info);
}

void HelperPage::downloadOfflineVersion() {
    _openOrCopy({AppSettings::downloadUrl(), QStringLiteral("正在跳转到下载页面"), QStringLiteral("下载链接已复制到剪贴板"),
                 QStringLiteral("无法打开下载页面")});
}

void HelperPage::downloadMoreClients() {
    _openOrCopy({AppSettings::website(), QStringLiteral("正在跳转到官网"), QStringLiteral("官网链接已复制到剪贴板"),
                 QStringLiteral("无法打开官网")});
}

// The dialog id is dropped, as a tip has no choice to wait for.
void HelperPage::_showTip(const QString& title, const QString& text) {
    ServiceRegistry::find<Dialogs>()->open(DialogKind::HelpTip, {{QStringLiteral("title"), title}, {QStringLiteral("message"), text}});
}

void HelperPage::showConnectionHelp() {
    _showTip(QStringLiteral("连接问题解决方案"), QStringLiteral("1. 检查网络连接\n2. 尝试切换服务器节点\n3. 重启应用\n4. 检查防火墙设置"));
}

void HelperPage::showSpeedHelp() {
    _showTip(QStringLiteral("速度优化建议"),
             QStringLiteral("1. 选择距离较近的服务器\n2. 使用有线网络连接\n3. 关闭不必要的后台应用\n4. 检查本地网络速度"));
}

void HelperPage::showAccountHelp() {
    _showTip(QStringLiteral("账户设置帮助"), QStringLiteral("1. 在设置页面管理账户信息\n2. 可以修改密码和邮箱\n3. 管理设备授权"));
}
