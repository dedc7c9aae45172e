#pragma once

#include "DevBackend.h"
#include "HttpUtils.h"
#include "ServiceRegistry.h"
#include "SpUtil.h"
#include "TestSupport.h"
#include "UserController.h"

#include <QCoreApplication>

// A client signed in to the stand-in backend as a device, with its profile loaded: what the
// configuration and region code sees after start-up.
inline UserController* signInToBackend(const TestSupport::DevBackend& backend) {
    TestSupport::await(SpUtil::getInstance());
    ServiceRegistry::find<HttpUtils>()->setBaseUrl(backend.apiBase());
    auto* user = ServiceRegistry::put(new UserController(qApp));
    TestSupport::await(user->init());
    TestSupport::waitUntil([user] { return user->isLogin() && user->hasUserInfo(); });
    return user;
}
