#include "EmailForm.h"

#include "CryptoUtils.h"
#include "EmailPattern.h"
#include "Logger.h"
#include "Overlay.h"
#include "ServiceRegistry.h"
#include "Timing.h"
#include "UserRequest.h"

namespace {
const QString kCodeLabel = QStringLiteral("验证码");
} // namespace

const QString EmailForm::kFillIn = QStringLiteral("请填写完整的信息");

EmailForm::EmailForm(QObject* parent)
    : QObject(parent), m_codeLabel(kCodeLabel), m_tick(this), m_action(this), m_codeRequest(this) {
    connect(&m_action, &ActionGate::busyChanged, this, &EmailForm::busyChanged);
    connect(&m_codeRequest, &ActionGate::busyChanged, this, &EmailForm::busyChanged);
    // The spacing of the ticks is what the user counts; a coarse timer would run visibly fast.
    m_tick.setTimerType(Qt::PreciseTimer);
    m_tick.setInterval(Timing::scaled(kCountdownTick));
    connect(&m_tick, &QTimer::timeout, this, &EmailForm::tick);
}

void EmailForm::setField(QString& field, const QString& value) {
    // A single-line field shows no line break, so one pasted along would refuse the address
    // with no visible cause.
    QString line = value;
    line.remove(QLatin1Char('\r')).remove(QLatin1Char('\n')).remove(QChar(0x2028)).remove(QChar(0x2029));
    if (line == field && line == value) return;
    field = line;
    Q_EMIT fieldsChanged(); // also when only the view held the break: it shows the line again
}

QString EmailForm::registrationProblem() const {
    if (m_email.isEmpty()) return kFillIn;
    if (!EmailPattern::matches(m_email)) return QStringLiteral("邮件格式错误");
    if (m_code.isEmpty() || m_password.isEmpty() || m_confirmation.isEmpty()) return kFillIn;
    if (m_password != m_confirmation) return QStringLiteral("两次密码不一致");
    return {};
}

Json EmailForm::accountBody() const {
    return Json{{"account", m_email.toStdString()},
                {"account_key", CryptoUtils::generateMd5(m_password).toStdString()},
                {"account_type", "email"},
                {"code", m_code.toStdString()}};
}

QCoro::Task<std::optional<BaseResponse>> EmailForm::requestCode() {
    if (m_email.isEmpty()) {
        showToast(kFillIn); // the address pattern is not applied here
        co_return std::nullopt;
    }
    const std::optional<ActionGate::Hold> hold = m_codeRequest.enter();
    if (!hold || m_tick.isActive()) co_return std::nullopt; // a request or a countdown is under way
    QPointer self(this);
    const Json body{{"email", m_email.toStdString()}}; // not a braced list across the wait
    BaseResponse response = co_await UserRequest::sendDeviceCode(body);
    if (self && response.code == 0) self->startCountdown();
    co_return response;
}

QCoro::Task<std::optional<BaseResponse>> EmailForm::underOverlay(QCoro::Task<BaseResponse> request) {
    ServiceRegistry::find<Overlay>()->showLoading();
    std::optional<BaseResponse> reply;
    try {
        reply = co_await std::move(request);
    } catch (const std::exception& e) {
        Log::warning(QStringLiteral("account request failed: ") + Log::describe(e));
    }
    ServiceRegistry::find<Overlay>()->dismissLoading();
    co_return reply;
}

void EmailForm::startCountdown() {
    m_tick.start();
    m_codeLabel = QString::number(m_countdown);
    Q_EMIT countdownChanged();
}

void EmailForm::tick() {
    if (m_countdown > 0) {
        --m_countdown;
        m_codeLabel = QString::number(m_countdown);
    } else {
        m_countdown = kCountdownIdle;
        m_codeLabel = kCodeLabel;
        m_tick.stop();
    }
    Q_EMIT countdownChanged();
}
