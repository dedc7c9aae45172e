#include "DevicePage.h"

#include "DateUtils.h"
#include "DeviceUtil.h"
#include "Dialogs.h"
#include "Logger.h"
#include "Navigator.h"
#include "Overlay.h"
#include "Prompt.h"
#include "ReplyText.h"
#include "ServiceRegistry.h"
#include "UserRequest.h"

#include <QPointer>
#include <QVariantMap>

const QString DevicePage::kPageName = QStringLiteral("DevicePage");

DevicePage::DevicePage(QObject* parent) : QObject(parent), m_loading(this) {
    connect(&m_loading, &ActionGate::busyChanged, this, &DevicePage::loadingChanged);
}

void DevicePage::setDevices(QList<Device> devices) {
    m_devices = std::move(devices);
    Q_EMIT devicesChanged();
}

QCoro::Task<> DevicePage::loadData() {
    // One load at a time; what asks for one meanwhile (a pull, a device signed out) gets one
    // more load once this one ends.
    if (m_loading.busy()) {
        m_loadAgain = true;
        co_return;
    }
    const std::optional<ActionGate::Hold> hold = m_loading.enter();
    QPointer self(this);
    do {
        m_loadAgain = false;
        co_await loadOnce();
    } while (self && m_loadAgain);
}

QCoro::Task<> DevicePage::loadOnce() {
    QPointer self(this);
    bool alive = true;
    try {
        const QString own = co_await DeviceUtil::getDeviceId();
        alive = !self.isNull();
        if (alive) {
            m_ownDeviceId = own;
            const BaseResponse reply = co_await UserRequest::getDeviceList();
            alive = !self.isNull();
            if (alive && reply.code != 0)
                setDevices({});
            else if (alive && !reply.data.is_null())
                setDevices(Device::listFromJson(reply.data));
            else if (alive) // a success without data keeps what is shown, but never a spinner with nothing coming
                setDevices(m_devices.value_or(QList<Device>()));
        }
    } catch (const std::exception& e) {
        Log::warning(QStringLiteral("device list: ") + Log::describe(e));
        if (self) setDevices({});
    }
}

QVariantList DevicePage::rows() const {
    QVariantList rows;
    for (const Device& device : m_devices.value_or(QList<Device>())) {
        rows.append(QVariantMap{
            {QStringLiteral("id"), device.id.value_or(0)},
            {QStringLiteral("platform"), device.platform.value_or(QString())},
            // A device the backend sent without a sign-in time still gets its row.
            {QStringLiteral("loginTime"), device.loginTime ? changeLocalTime(*device.loginTime) : QStringLiteral("-")},
            {QStringLiteral("own"), device.deviceId.has_value() && *device.deviceId == m_ownDeviceId},
        });
    }
    return rows;
}

QCoro::Task<> DevicePage::logoutDevice(int id) {
    Prompt::Question question;
    question.message = QStringLiteral("您确定要退出该设备吗");
    question.name = QStringLiteral("logoutDevicePrompt");
    const int dialog = Prompt::open(question);
    QPointer self(this);
    // The dialog stays open until the answer; a request that raised leaves it open to try again.
    for (;;) {
        if (co_await Prompt::answerOf(dialog) != 1) break;
        try {
            // Built before the wait: this compiler cannot keep a braced list across one.
            const Json body{{"id", id}};
            const BaseResponse reply = co_await UserRequest::logoutDevice(body);
            Log::debug(QStringLiteral("device sign-out: ") + reply.toString());
            if (self) self->loadData();
            // "已退出" only for a sign-out that happened; a refusal or a failure says what it was.
            const bool signedOut = reply.code == 0 && reply.message.isEmpty();
            showToast(signedOut ? QStringLiteral("已退出") : ReplyText::of(reply));
            break;
        } catch (const std::exception& e) {
            Log::warning(QStringLiteral("device sign-out failed: ") + Log::describe(e));
        }
    }
    ServiceRegistry::find<Dialogs>()->close(dialog);
}
