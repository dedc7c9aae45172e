#pragma once

#include "EmailForm.h"

#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

// The binding page: attaches an e-mail address and password to the account signed in now, so
// the device session becomes an e-mail session usable from other clients. A binding the
// backend made is taken up even when the page was closed before its reply.
class BindPage : public EmailForm {
    Q_OBJECT
    QML_ELEMENT
public:
    static const QString kPageName; // "BindPage"

    explicit BindPage(QObject* parent = nullptr);

    Q_INVOKABLE void handlerSendCode() { sendCode(); }
    Q_INVOKABLE void handlerBind() { bind(); }

    QCoro::Task<> sendCode();
    QCoro::Task<> bind();
};
