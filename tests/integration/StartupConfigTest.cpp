#include "AppStartup.h"
#include "CacheUtils.h"
#include "DevBackend.h"
#include "ProxyNodeController.h"
#include "ServiceRegistry.h"
#include "TestSupport.h"
#include "Timing.h"

#include <gtest/gtest.h>

using TestSupport::await;

// A fresh installation against the stand-in backend: start-up decides the region class,
// warms the configuration cache, and the node list is then read from it without a request.
TEST(StartupConfigTest, FreshClientCachesItsConfigurationAtStartUp) {
    // The warm-up after the start-up pause needs the device sign-in, which comes in during the
    // pause. On a loaded test machine the sign-in (stand-in backend, credential store) can take
    // longer than the real 100 ms: three times the real timing keeps the test about start-up.
    Timing::setScale(3.0);
    TestSupport::DevBackend backend; // answers geolocation for JP
    await(AppStartup::initAppService());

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
