#include "EventBus.h"
#include "Events.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

// A screen subscribes each time it opens and an event may not come for hours: what the bus
// keeps of receivers that are gone must not add up meanwhile.
TEST(EventBus, KeepsNothingOfReceiversThatAreGone) {
    EventBus bus;
    const auto openAndClose = [&bus](int times) {
        for (int i = 0; i < times; ++i) {
            QObject screen;
            bus.on<LoginEvent>(&screen, [] {});
        }
    };
    openAndClose(100);
    const std::size_t before = TestSupport::heapInUse();
    openAndClose(50'000);
    EXPECT_LT(TestSupport::heapInUse(), before + 64 * 1024);

    // A live receiver is still told.
    QObject card;
    int told = 0;
    bus.on<LoginEvent>(&card, [&told] { ++told; });
    openAndClose(10);
    bus.fire<LoginEvent>();
    EXPECT_TRUE(TestSupport::waitUntil([&told] { return told == 1; }));
}
