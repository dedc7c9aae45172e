#pragma once

#include "LoginEmailView.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The sign-in page: whether the terms were accepted, the form's mode ("0" sign in, "1"
// register, "2" forgotten password) and the form itself. It opens in mode "0", not agreed,
// every time; success goes through the session controller and closes the page.
class LoginPage : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool agreed READ agreed WRITE setAgreed NOTIFY agreedChanged)
    Q_PROPERTY(QString mode READ mode NOTIFY modeChanged)
    Q_PROPERTY(LoginEmailView* form READ form CONSTANT)
public:
    static const QString kPageName; // "LoginPage"

    explicit LoginPage(QObject* parent = nullptr);

    bool agreed() const { return m_agreed; }
    void setAgreed(bool agreed);
    Q_INVOKABLE void toggleAgreed() { setAgreed(!m_agreed); }
    QString mode() const { return m_mode; }
    Q_INVOKABLE void setMode(const QString& mode);
    LoginEmailView* form() { return &m_form; }

    // Closes the page when it is the one on top.
    void close();

Q_SIGNALS:
    void agreedChanged();
    void modeChanged();

private:
    bool m_agreed = false;
    QString m_mode = QStringLiteral("0");
    LoginEmailView m_form;
};
