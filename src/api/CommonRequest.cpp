#include "CommonRequest.h"

#include "HttpUtils.h"

QCoro::Task<BaseResponse> CommonRequest::getConfig() { return HttpUtils::getInstance()->get(QStringLiteral("/v2/config")); }
