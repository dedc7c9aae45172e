#pragma once

#include "EmailForm.h"

#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

class LoginPage;

// The sign-in page's form in its three modes: the checks of each mode in their order with
// their toasts, the code request, sign-in, registration and reset. A request whose page is
// closed before its reply still ends as it would have: the session is taken up and the user
// told; only the page is left alone.
class LoginEmailView : public EmailForm {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("part of LoginPage")
public:
    explicit LoginEmailView(LoginPage* page);

    // The buttons; the work runs on without being waited for.
    Q_INVOKABLE void handlerSendCode() { sendCode(); }
    Q_INVOKABLE void handlerMainButton();

    QCoro::Task<> sendCode();
    // Mode "0": agreement, address, password, then the sign-in request.
    QCoro::Task<> handlerLogin();
    // Modes "1" and "2": the shared checks, then registration or reset, then the sign-in.
    QCoro::Task<> handlerSubmit();

private:
    // The sign-in with these fields: agreement, address, password, then signIn().
    QCoro::Task<> login(QString email, QString password);
    // Asks to accept the terms (one question at a time); ticking is all it does.
    QCoro::Task<> askAgreement();
    // The sign-in request and what its reply asks for; `form` is null or gone once the page
    // closed.
    static QCoro::Task<> signIn(QPointer<LoginEmailView> form, QString email, QString password);

    LoginPage* m_page;
    // The agreement question has a gate of its own: the form's run (and its spinner) starts
    // only once the terms are accepted.
    ActionGate m_question;
};
