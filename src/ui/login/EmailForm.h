#pragma once

#include "ActionGate.h"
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
// lives here, so it survives a change of the form's mode. The form's main action and its code
// request each run once at a time; `busy` and `codeBusy` say when one is under way.
class EmailForm : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY fieldsChanged)
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY fieldsChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY fieldsChanged)
    Q_PROPERTY(QString confirmation READ confirmation WRITE setConfirmation NOTIFY fieldsChanged)
    Q_PROPERTY(int countdown READ countdown NOTIFY countdownChanged)
    Q_PROPERTY(QString codeLabel READ codeLabel NOTIFY countdownChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool codeBusy READ codeBusy NOTIFY busyChanged)
public:
    // The countdown's resting value: a code may be requested.
    static constexpr int kCountdownIdle = 60;
    static constexpr int kCountdownTick = 1'000; // ms
    static const QString kFillIn; // "请填写完整的信息"

    explicit EmailForm(QObject* parent = nullptr);

    QString email() const { return m_email; }
    QString code() const { return m_code; }
    QString password() const { return m_password; }
    QString confirmation() const { return m_confirmation; }
    // The fields are single lines: line breaks in what is typed or pasted are dropped.
    void setEmail(const QString& value) { setField(m_email, value); }
    void setCode(const QString& value) { setField(m_code, value); }
    void setPassword(const QString& value) { setField(m_password, value); }
    void setConfirmation(const QString& value) { setField(m_confirmation, value); }

    int countdown() const { return m_countdown; }
    QString codeLabel() const { return m_codeLabel; }
    bool busy() const { return m_action.busy(); }
    bool codeBusy() const { return m_codeRequest.busy(); }

    // The first of the checks before registration, reset and binding that fails, as its toast;
    // empty when all pass.
    QString registrationProblem() const;
    // {"account", "account_key" (the password's digest), "account_type": "email", "code"}.
    Json accountBody() const;

Q_SIGNALS:
    void fieldsChanged();
    void countdownChanged();
    void busyChanged();

protected:
    // A hold on the form's main action for one run; nothing while a run is under way.
    std::optional<ActionGate::Hold> enterAction() { return m_action.enter(); }
    // A code request up to its reply: the e-mail must be filled in, no countdown running and no
    // request under way; only a reply with code 0 (a code was mailed) starts the countdown.
    // Empty when nothing was sent. The reply comes back even when the form was closed meanwhile.
    QCoro::Task<std::optional<BaseResponse>> requestCode();
    // A request under the loading overlay, which goes when the request ends however it ends.
    // Empty when the request itself raised (logged).
    static QCoro::Task<std::optional<BaseResponse>> underOverlay(QCoro::Task<BaseResponse> request);

private:
    void setField(QString& field, const QString& value);
    void startCountdown();
    void tick();

    QString m_email;
    QString m_code;
    QString m_password;
    QString m_confirmation;
    int m_countdown = kCountdownIdle;
    QString m_codeLabel;
    // A child: it stops with the form, so a closed page is never touched by it.
    QTimer m_tick;
    ActionGate m_action;
    ActionGate m_codeRequest;
};
