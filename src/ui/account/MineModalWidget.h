#pragma once

#include "ActionGate.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

// The account menu's behaviour: the profile refresh on opening, the entries and their pages,
// and the account deletion request of an e-mail session. Created by the sheet's view.
class MineModalWidget : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
public:
    explicit MineModalWidget(QObject* parent = nullptr) : QObject(parent), m_deletion(this) {}

    void classBegin() override {}
    void componentComplete() override { open(); }
    // Refreshes the profile; the card shows it when it comes.
    void open();

    // An entry of the menu by key: "customer", "bind", "setting", "help", "share", "about".
    Q_INVOKABLE void openEntry(const QString& entry);
    Q_INVOKABLE void handlerDeleteAccount() { deleteAccount(); }
    // Asks, then opens a mail to support asking for the deletion; the backend has no call
    // for it, so nothing is claimed done and nothing local is cleared. Without a mail program
    // the support address goes to the clipboard instead. One at a time.
    QCoro::Task<> deleteAccount();
    // The deletion request to the support address, naming the account's display id.
    static QUrl deletionMail(const QString& supportAddress, const QString& showId);

private:
    ActionGate m_deletion;
};
