#pragma once

#include "BaseResponse.h"
#include "Json.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <optional>

// What the e-mail forms share (sign-in/registration/reset and binding): the four fields, the
// send-code countdown, the checks before a registration-like request and its body. Typed text
// lives here, so it survives a change of the form's mode.
class EmailForm : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY fieldsChanged)
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY fieldsChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY fieldsChanged)
    Q_PROPERTY(QString confirmation READ confirmation WRITE setConfirmation NOTIFY fieldsChanged)
    Q_PROPERTY(int countdown READ countdown NOTIFY countdownChanged)
    Q_PROPERTY(QString codeLabel READ codeLabel NOTIFY countdownChanged)
public:
    // The countdown's resting value: a code may be requested.
    static constexpr int kCountdownIdle = 60;
    static const QString kFillIn; // "请填写完整的信息"

    explicit EmailForm(QObject* parent = nullptr);

    QString email() const { return m_email; }
    QString code() const { return m_code; }
    QString password() const { return m_password; }
    QString confirmation() const { return m_confirmation; }
    void setEmail(const QString& value) { setField(m_email, value); }
    void setCode(const QString& value) { setField(m_code, value); }
    void setPassword(const QString& value) { setField(m_password, value); }
    void setConfirmation(const QString& value) { setField(m_confirmation, value); }

    int countdown() const { return m_countdown; }
    QString codeLabel() const { return m_codeLabel; }

    // The first of the checks before registration, reset and binding that fails, as its toast;
    // empty when all pass.
    QString registrationProblem() const;
    // {"account", "account_key" (the password's digest), "account_type": "email", "code"}.
    Json accountBody() const;

    // The text shown for a refusal: the reply's message, or a fixed one when it has none.
    static QString refusalText(const BaseResponse& response);

Q_SIGNALS:
    void fieldsChanged();
    void countdownChanged();

protected:
    // A code request up to its reply: the e-mail must be filled in and no countdown running;
    // then the countdown starts and the request goes out. Empty when nothing was sent, or when
    // the form was closed before the reply.
    QCoro::Task<std::optional<BaseResponse>> requestCode();
    // A request under the loading overlay, which goes when the request ends however it ends.
    // Empty when the request itself raised (logged).
    static QCoro::Task<std::optional<BaseResponse>> underOverlay(QCoro::Task<BaseResponse> request);
    // The send-code button shows the countdown's number from now on.
    void showCountdownNumber();

private:
    void setField(QString& field, const QString& value);
    void tick();

    QString m_email;
    QString m_code;
    QString m_password;
    QString m_confirmation;
    int m_countdown = kCountdownIdle;
    QString m_codeLabel;
    // A child: it stops with the form, so a closed page is never touched by it.
    QTimer m_tick;
};
