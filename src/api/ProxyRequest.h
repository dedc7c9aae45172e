#pragma once

#include "BaseResponse.h"
#include "Json.h"

#include <QCoroTask>

class ProxyRequest {
public:
    // {"is_from_cn": bool, "platform": "macos", "is_list_mode": false}; answers
    // {"encrypted", "iv"} on success.
    static QCoro::Task<BaseResponse> getConfigs(Json body);
};
