#pragma once

#include "ActionGate.h"
#include "Device.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <optional>

// The devices signed in to the account: this one marked "本机", every other one with a
// sign-out button. The list is absent (spinner) until the first answer, then empty (the empty
// view) or filled; every pull (on the empty view too) and every device sign-out loads it again,
// one load at a time.
class DevicePage : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(bool loaded READ loaded NOTIFY devicesChanged)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY devicesChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
public:
    static const QString kPageName; // "DevicePage"

    explicit DevicePage(QObject* parent = nullptr);

    void classBegin() override {}
    void componentComplete() override { loadData(); }

    QCoro::Task<> loadData();
    Q_INVOKABLE void refresh() { loadData(); }
    // "退出" on a row: asks, signs the device out and reloads whatever the answer.
    Q_INVOKABLE void handlerLogoutDevice(int id) { logoutDevice(id); }
    QCoro::Task<> logoutDevice(int id);

    bool loaded() const { return m_devices.has_value(); }
    bool loading() const { return m_loading.busy(); }
    // One map per device: "id", "platform", "loginTime" (formatted, "-" when unknown), "own".
    QVariantList rows() const;

Q_SIGNALS:
    void devicesChanged();
    void loadingChanged();

private:
    void setDevices(QList<Device> devices);
    QCoro::Task<> loadOnce();

    std::optional<QList<Device>> m_devices;
    ActionGate m_loading;
    bool m_loadAgain = false;
    QString m_ownDeviceId;
};
