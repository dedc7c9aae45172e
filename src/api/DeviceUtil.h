#pragma once

#include "LoginInfo.h"

#include <QString>

#include <QCoroTask>

// The installation's device identifier ("tandem_uuid", a random version-4 UUID) and the
// device sign-in made with it.
class DeviceUtil {
public:
    // The stored identifier; creates and stores one first when there is none.
    static QCoro::Task<QString> getDeviceId();
    // The stored identifier, or "" when none is stored yet; then one is created in the
    // background so later requests carry it.
    static QString getDeviceIdFromCache();
    // Signs in with the identifier as account. A refusal or failure gives a record with
    // isLoginUid false and no token.
    static QCoro::Task<LoginInfo> loginByUID();
};
