/*
 * Posts the configuration query through the shared backend client, handing over its body.
 */
#include "ProxyRequest.h"

#include "HttpUtils.h"
#include "ServiceRegistry.h"

QCoro::Task<BaseResponse> ProxyRequest::getConfigs(Json body) {
    return ServiceRegistry::find<HttpUtils>()->post(QStringLiteral("/v1/auth/get_configs"), std::move(body));
}
