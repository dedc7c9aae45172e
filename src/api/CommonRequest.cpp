/*
 * Fetches the server settings; a failed exchange comes back as code 99999.
 */
#include "CommonRequest.h"

#include "HttpUtils.h"
#include "ServiceRegistry.h"

QCoro::Task<BaseResponse> CommonRequest::getConfig() { return ServiceRegistry::find<HttpUtils>()->get(QStringLiteral("/v2/config")); }
