#pragma once

#include "UserInfo.h"

#include <QString>
#include <QUrl>

#include <QCoroTask>

// What the support chat is opened with.
struct ChatConfig {
    QString websiteId;
    QString tokenId;        // none: every chat starts as a visitor
    QString sessionSegment;
    bool enableNotifications = true;
    QString nickname;       // the whole user profile: no e-mail, phone or avatar
};

// The support chat of the outside chat service. The desktop has no chat window of its own: the
// chat opens as the service's web chat in the browser, with the configuration in its address.
class CustomerService {
public:
    static inline const QString kWebChat = QStringLiteral("https://go.crisp.chat/chat/embed/");

    // Reads the user (from the backend only when nothing is held), then opens the chat. A
    // failure ends it with a line in the developer log and nothing shown.
    static QCoro::Task<> openChat();
    // Opens the product website, then the chat.
    static QCoro::Task<> openChat(ChatConfig config);

    // "Quillnet-" + display id for a known user, "Quillnet" for nobody.
    static QString nickname(const UserInfo& info);
    static ChatConfig chatConfig(const UserInfo& info);
    static QUrl webChatUrl(const ChatConfig& config);
};
