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

ChatConfig CustomerService::chatConfig(const UserInfo& info) {
    ChatConfig config;
    config.websiteId = AppSettings::crispWebsiteId();
    config.sessionSegment = QStringLiteral("Quillnet");
    config.enableNotifications = true;
    config.nickname = nickname(info);
    return config;
}

QUrl CustomerService::webChatUrl(const ChatConfig& config) {
    QUrl url(kWebChat);
    QUrlQuery query;
    // QUrlQuery takes a value as already encoded: a "%41" in a display id would arrive as "A",
    // and a bare "+" as a space. Each value is encoded whole first, so it arrives as it is.
    const auto add = [&query](const QString& key, const QString& value) {
        query.addQueryItem(key, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    };
    add(QStringLiteral("website_id"), config.websiteId);
    add(QStringLiteral("user_nickname"), config.nickname);
    add(QStringLiteral("session_segment"), config.sessionSegment);
    if (!config.tokenId.isEmpty()) add(QStringLiteral("token_id"), config.tokenId);
    url.setQuery(query);
    return url;
}

QCoro::Task<> CustomerService::openChat() {
    try {
        UserController* user = ServiceRegistry::find<UserController>();
        co_await user->getUserInfo();
        co_await openChat(chatConfig(user->userInfo()));
    } catch (const std::exception& e) {
        Log::warning(QStringLiteral("support chat: ") + Log::describe(e));
    }
}

QCoro::Task<> CustomerService::openChat(ChatConfig config) {
    // The website is not waited for; its refusal only goes to the log.
    Dialogs::openExternalUrlOrLog(QUrl(AppSettings::website()), QStringLiteral("support chat"));
    if (config.websiteId.isEmpty()) throw std::runtime_error("no chat website identifier is set");
    const QString failure = co_await Dialogs::openExternalUrl(webChatUrl(config));
    if (!failure.isEmpty()) throw std::runtime_error(("the chat was not opened: " + failure).toStdString());
}
