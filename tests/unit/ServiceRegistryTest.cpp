/*
 * Checks that the registry lists services in registration order, runs an onInit hook on put,
 * builds a lazy service at its first lookup and throws std::logic_error for an absent or a
 * duplicate type. The small structs are distinct type keys, and some carry a member that shows
 * what the registry did to them.
 */
#include "ServiceRegistry.h"

#include "TestSupport.h"

#include <QObject>

#include <QCoroTimer>

#include <gtest/gtest.h>

namespace {

struct First {};
struct Second {
    bool initialised = false;
    void onInit() { initialised = true; }
};
struct Lazy {
    // Shared by the whole process: the lazy test expects 0 and then 1, which holds only while no
    // earlier test in the same process has looked a Lazy up.
    static inline int built = 0;
    Lazy() { ++built; }
};
struct Missing {};
struct Built {
    int value = 0;
};

QCoro::Task<Built*> buildLater() {
    co_await QCoro::sleepFor(std::chrono::milliseconds(5));
    co_return new Built{42};
}

} // namespace

TEST(ServiceRegistry, KeepsRegistrationOrderAndRunsInitHooks) {
    ServiceRegistry::put(new First);
    auto* second = ServiceRegistry::put(new Second);
    ServiceRegistry::putLazy<Lazy>([] { return new Lazy; });
    // buildLater suspends for 5 ms, so the registration must be awaited before its result is used.
    Built* built = TestSupport::await(ServiceRegistry::putAsync<Built>(buildLater()));

    EXPECT_TRUE(second->initialised);
    EXPECT_EQ(built->value, 42);
    EXPECT_EQ(ServiceRegistry::find<Built>(), built);
    const auto order = ServiceRegistry::order();
    ASSERT_EQ(order.size(), 4u);
    EXPECT_TRUE(order[0].contains(QStringLiteral("First")));
    EXPECT_TRUE(order[1].contains(QStringLiteral("Second")));
    EXPECT_TRUE(order[2].contains(QStringLiteral("Lazy")));
    EXPECT_TRUE(order[3].contains(QStringLiteral("Built")));
}

TEST(ServiceRegistry, LazyFactoryRunsOnceOnFirstLookup) {
    ServiceRegistry::putLazy<Lazy>([] { return new Lazy; });
    EXPECT_EQ(Lazy::built, 0);
    Lazy* a = ServiceRegistry::find<Lazy>();
    Lazy* b = ServiceRegistry::find<Lazy>();
    EXPECT_EQ(a, b);
    EXPECT_EQ(Lazy::built, 1);
}

TEST(ServiceRegistry, MissingTypeFailsLoudly) {
    EXPECT_FALSE(ServiceRegistry::has<Missing>());
    EXPECT_THROW(ServiceRegistry::find<Missing>(), std::logic_error);
    ServiceRegistry::put(new First);
    EXPECT_THROW(ServiceRegistry::put(new First), std::logic_error);
}
