#include "DevicePage.h"

#include "DateUtils.h"
#include "DeviceUtil.h"
#include "Dialogs.h"
#include "Logger.h"
#include "Navigator.h"
#include "Overlay.h"
#include "Prompt.h"
#include "ServiceRegistry.h"
#include "UserRequest.h"

#include <QPointer>
#include <QUrl>
#include <QVariantMap>

const QString DevicePage::kPageName = QStringLiteral("DevicePage");

namespace {
// In the navigator's table before anything can ask for the page (tools and tests included).
} // namespace

DevicePage::DevicePage(QObject* parent) : QObject(parent) {}

void DevicePage::setDevices(QList<Device> devices) {
    m_devices = std::move(devices);
    Q_EMIT devicesChanged();
}

QCoro::Task<> DevicePage::loadData() {
    QPointer self(this);
    try {
        const QString own = co_await DeviceUtil::getDeviceId();
        if (!self) co_return;
        m_ownDeviceId = own;
        const BaseResponse reply = co_await UserRequest::getDeviceList();
        if (!self) co_return;
        if (reply.code != 0)
            setDevices({});
        else if (!reply.data.is_null()) // a success without data keeps what is shown
            setDevices(Device::listFromJson(reply.data));
        else
            Q_EMIT devicesChanged();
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
    question.confirmFirst = true;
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
            showToast(reply.message.isEmpty() ? QStringLiteral("已退出") : reply.message);
            break;
        } catch (const std::exception& e) {
            Log::warning(QStringLiteral("device sign-out failed: ") + Log::describe(e));
        }
    }
    ServiceRegistry::find<Dialogs>()->close(dialog);
}
