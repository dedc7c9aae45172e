#pragma once

#include "BaseResponse.h"
#include "Json.h"

#include <QCoroTask>

// Account calls. Each makes exactly one backend call and hands back the envelope unchanged;
// the callers interpret the codes.
class UserRequest {
public:
    // {"account", "account_key", "account_type"}; "platform": "Windows" is added.
    static QCoro::Task<BaseResponse> login(Json map);
    static QCoro::Task<BaseResponse> getUserInfo();
    static QCoro::Task<BaseResponse> sendDeviceCode(Json map); // {"email"}
    static QCoro::Task<BaseResponse> register_(Json map);     // {"account", "account_key", "account_type", "code"}
    static QCoro::Task<BaseResponse> forget(Json map);        // same keys; the new password's digest
    static QCoro::Task<BaseResponse> bindAccount(Json map);   // same keys; "platform": "Windows" is added
    static QCoro::Task<BaseResponse> getDeviceList();
    static QCoro::Task<BaseResponse> logoutDevice(Json map);  // {"id": device id}
    // Signs this device out; creates the device identifier first when none is stored.
    static QCoro::Task<BaseResponse> logout();
};
