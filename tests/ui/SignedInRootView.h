#pragma once

#include "DevBackend.h"
#include "RootViewFixture.h"
#include "ServiceRegistry.h"
#include "UserController.h"

#include <memory>

// The root view signed in to the stand-in backend as a device, profile loaded: what the account
// menu and the pages behind it need.
class SignedInRootView : public RootViewFixture {
protected:
    void registerServices() override {
        backend = std::make_unique<TestSupport::DevBackend>();
        user = ServiceRegistry::put(new UserController(qApp));
        TestSupport::await(user->init());
        ASSERT_TRUE(TestSupport::waitUntil([this] { return user->isLogin() && user->hasUserInfo(); }));
    }

    std::unique_ptr<TestSupport::DevBackend> backend;
    UserController* user = nullptr;
};
