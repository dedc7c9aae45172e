/*
 * Drives GlobalService with hand-made network reports and counts the login events that reach its
 * event bus. A report counts once the watch has started, and each reachable kind in it leads to
 * one delayed event. The waits use the same scaled Timing constants as the program, plus a margin.
 * The last test covers when a status change is signalled.
 */
#include "Events.h"
#include "GlobalService.h"
#include "Timing.h"

#include "TestSupport.h"

#include <QElapsedTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {
using Kind = NetworkMonitor::Kind;

// Serves as its own receiver on the bus. The tests declare it after the GlobalService, so it is
// destroyed first.
struct LoginCounter : QObject {
    int count = 0;
    QElapsedTimer clock; // started by the test; read at the first event
    qint64 firstAtMs = -1;
    explicit LoginCounter(GlobalService& g) {
        g.eventBus()->on<LoginEvent>(this, [this] {
            // The test uses the count before the increment, so only the first event is timed, and
            // only if the clock was started.
            if (count++ == 0 && clock.isValid()) firstAtMs = clock.elapsed();
        });
    }
};
} // namespace

// Time scale 0.05: the 2 s watch start is 100 ms, the 2 s event delay 100 ms.
TEST(NetworkWatch, NothingBeforeTheWatchStarts) {
    GlobalService global(nullptr);
    LoginCounter logins(global);
    TestSupport::await(global.init());
    // Reported right after init, without waiting for kNetWatchStart.
    global.networkMonitor()->report({Kind::WiFi});
    TestSupport::spin(Timing::scaled(Timing::kLoginEventAfterNetwork) + 50);
    EXPECT_EQ(logins.count, 0);
}

TEST(NetworkWatch, EachReachableKindGivesOneLoginEventTwoSecondsLater) {
    GlobalService global(nullptr);
    LoginCounter logins(global);
    TestSupport::await(global.init());
    TestSupport::spin(Timing::scaled(Timing::kNetWatchStart) + 50);

    global.networkMonitor()->report({Kind::None});
    TestSupport::spin(Timing::scaled(Timing::kLoginEventAfterNetwork) + 50);
    EXPECT_EQ(logins.count, 0) << "no network schedules nothing";

    // Started before the report, so the measured time cannot come out shorter than the real delay.
    logins.clock.start();
    global.networkMonitor()->report({Kind::WiFi});
    EXPECT_TRUE(TestSupport::waitUntil([&] { return logins.count == 1; }));
    // Timers may fire up to 5 % early.
    EXPECT_GE(logins.firstAtMs, Timing::scaled(Timing::kLoginEventAfterNetwork) * 95 / 100) << "not before the delay";

    // WiFi was there already but counts again: the changed report holds two reachable kinds and
    // adds two events, 1 + 2 = 3.
    global.networkMonitor()->report({Kind::WiFi, Kind::Ethernet});
    EXPECT_TRUE(TestSupport::waitUntil([&] { return logins.count == 3; }));
    global.networkMonitor()->report({Kind::WiFi, Kind::Ethernet}); // unchanged: no report
    TestSupport::spin(Timing::scaled(Timing::kLoginEventAfterNetwork) + 50);
    EXPECT_EQ(logins.count, 3);
}

TEST(GlobalService, StartsStoppedAndNotifiesOnRequestEvenWithoutChange) {
    GlobalService global(nullptr);
    EXPECT_EQ(global.connectionStatus(), ConnectionStatus::Stopped);
    EXPECT_FALSE(global.proxyEnabled());
    QSignalSpy status(&global, &GlobalService::connectionStatusChanged);
    global.setConnectionStatus(ConnectionStatus::Stopped);
    EXPECT_EQ(status.count(), 0);
    // The second argument forces the signal although the status stays the same.
    global.setConnectionStatus(ConnectionStatus::Stopped, true);
    EXPECT_EQ(status.count(), 1);
}
