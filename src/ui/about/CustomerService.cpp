#include "CustomerService.h"

#include "AppSettings.h"
#include "Dialogs.h"
#include "Logger.h"
#include "ServiceRegistry.h"
#include "UserController.h"

#include <QUrlQuery>

#include <stdexcept>

QString CustomerService::nickname(const UserInfo& info) {
    if (info.id && !info.id->isEmpty()) return QStringLiteral("Quillnet-") + info.showId.value_or(QString());
    return QStringLiteral("Quillnet");
}

CrispConfig CustomerService::chatConfig(const UserInfo& info) {
    CrispConfig config;
    config.websiteId = AppSettings::crispWebsiteId();
    config.sessionSegment = QStringLiteral("Quillnet");
    config.enableNotifications = true;
    config.nickname = nickname(info);
    return config;
}

QUrl CustomerService::webChatUrl(const CrispConfig& config) {
    QUrl url(kWebChat);
    QUrlQuery query;
    // Web servers read a bare "+" in a query as a space; QUrlQuery leaves it bare.
    const auto add = [&query](const QString& key, QString value) {
        query.addQueryItem(key, value.replace(QLatin1Char('+'), QStringLiteral("%2B")));
    };
    add(QStringLiteral("website_id"), config.websiteId);
    add(QStringLiteral("user_nickname"), config.nickname);
    add(QStringLiteral("session_segment"), config.sessionSegment);
    if (!config.tokenId.isEmpty()) add(QStringLiteral("token_id"), config.tokenId);
    url.setQuery(query);
    return url;
}

QCoro::Task<> CustomerService::showCrips() {
    try {
        UserController* user = ServiceRegistry::find<UserController>();
        co_await user->getUserInfo();
        co_await handlerCrisp(chatConfig(user->userInfo()));
    } catch (const std::exception& e) {
        Log::warning(QStringLiteral("support chat: ") + Log::describe(e));
    }
}

QCoro::Task<> CustomerService::handlerCrisp(CrispConfig config) {
    if (!Dialogs::openExternalUrl(QUrl(AppSettings::website())))
        Log::warning(QStringLiteral("support chat: the browser did not open the website"));
    if (config.websiteId.isEmpty()) throw std::runtime_error("no chat website identifier is set");
    if (!Dialogs::openExternalUrl(webChatUrl(config))) throw std::runtime_error("the browser did not open the chat");
    co_return;
}
