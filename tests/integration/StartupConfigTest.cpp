#include "AppStartup.h"
#include "CacheUtils.h"
#include "DevBackend.h"
#include "GlobalService.h"
#include "ProxyNodeController.h"
#include "ServiceRegistry.h"
#include "StartupGate.h"
#include "TestSupport.h"
#include "ThemeManager.h"
#include "UserController.h"

#include <gtest/gtest.h>

using TestSupport::await;

// A fresh installation against the stand-in backend: start-up returns with every service entered
// and its gate still closed, signs in as a device behind it, decides the region class and warms
// the configuration cache; the node list is then read from it without a request.
TEST(StartupConfigTest, FreshClientCachesItsConfigurationAtStartUp) {
    TestSupport::DevBackend backend; // answers geolocation for JP
    await(AppStartup::initAppService());
    auto* gate = ServiceRegistry::find<StartupGate>();
    EXPECT_FALSE(gate->isOpen()) << "the sign-in cannot have been answered without the event loop";
    EXPECT_TRUE(ServiceRegistry::has<GlobalService>() && ServiceRegistry::has<ThemeManager>());
    await(gate->opened());
    EXPECT_TRUE(ServiceRegistry::find<UserController>()->isLogin()) << "the gate opened before the session existed";

    ASSERT_TRUE(TestSupport::waitUntil([] { return !CacheUtils::getCurrentConfig(false).isEmpty(); }));
    EXPECT_EQ(CacheUtils::loadSelectedRegion(), QStringLiteral("OTHER"));
    EXPECT_FALSE(CacheUtils::loadIsFirstSelectedRegion());
    EXPECT_TRUE(CacheUtils::getCurrentConfig(false).contains(QStringLiteral("127.0.0.1:33564")));
    EXPECT_EQ(CacheUtils::getCurrentConfig(true), QString());

    backend.clearRequests();
    const QList<ProxyNode> nodes = await(ServiceRegistry::find<ProxyNodeController>()->fetchProxyInfoV2());
    ASSERT_EQ(nodes.size(), 12);
    EXPECT_EQ(nodes.first().title, QStringLiteral("中国香港"));
    EXPECT_EQ(nodes.last().source, QStringLiteral("SG"));
    EXPECT_EQ(backend.count(QStringLiteral("/api/v1/auth/get_configs")), 0);
}
