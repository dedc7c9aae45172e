#include "ProxyRequest.h"

#include "HttpUtils.h"

QCoro::Task<BaseResponse> ProxyRequest::getConfigs(Json body) {
    return HttpUtils::getInstance()->post(QStringLiteral("/v1/auth/get_configs"), std::move(body));
}
