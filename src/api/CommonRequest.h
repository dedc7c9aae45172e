#pragma once

#include "BaseResponse.h"

#include <QCoroTask>

class CommonRequest {
public:
    // The server settings: an array of {"name", "val"} entries on success.
    static QCoro::Task<BaseResponse> getConfig();
};
