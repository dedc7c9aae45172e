#include "Async.h"
#include "SignalLatch.h"

#include "TestSupport.h"

#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {
QCoro::Task<int> slowValue(int ms, bool* finished) {
    co_await QCoro::sleepFor(std::chrono::milliseconds(ms));
    *finished = true;
    co_return 7;
}
QCoro::Task<int> failing() {
    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    throw std::runtime_error("配置 broken");
}
} // namespace

TEST(WithTimeout, PassesResultsAndFailuresThrough) {
    bool finished = false;
    EXPECT_EQ(TestSupport::await(Async::withTimeout(slowValue(5, &finished), 10'000, QStringLiteral("late"))), 7);
    try {
        TestSupport::await(Async::withTimeout(failing(), 10'000, QStringLiteral("late")));
        FAIL() << "no failure";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "配置 broken");
    }
}

TEST(WithTimeout, TimesOutWithoutCancellingTheWork) {
    bool finished = false;
    bool timedOut = false;
    Timing::setLimitScale(0.05); // the limit is what this test studies: 1 s takes 50 ms
    auto wait = Async::withTimeout(slowValue(300, &finished), 1'000, QStringLiteral("VPN启动超时"), [&] { timedOut = true; });
    try {
        TestSupport::await(std::move(wait));
        FAIL() << "no time-out";
    } catch (const Async::TimeoutError& e) {
        EXPECT_STREQ(e.what(), "VPN启动超时");
    }
    EXPECT_TRUE(timedOut);
    EXPECT_FALSE(finished);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return finished; })) << "the work runs on";
}

namespace {
QCoro::Task<> awaitLatch(SignalLatch* latch, std::optional<bool>* result, int* resumed) {
    *result = co_await latch->wait(std::chrono::milliseconds(50));
    ++*resumed;
}
} // namespace

// The interface thread stalls (a loaded machine, a long frame) while a wait runs, and both its
// trigger and its time limit fall due meanwhile: the first one decides, the waiter resumes once,
// and nothing reaches the wait after it is over. Under the address sanitizer a use of the
// finished wait fails the test; with the trigger due first this is how a desktop settings tool
// that ended late used to crash the client.
TEST(SignalLatch, TriggerAndLimitFallingDueInOneStallResumeTheWaiterOnce) {
    struct Case {
        const char* name;
        int triggerAfterMs; // the wait's limit is 50 ms
        bool fired;
    } cases[] = {
        {"trigger due first", 10, true},
        {"limit due first", 150, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int round = 0; round < 3; ++round) {
            std::optional<bool> result;
            int resumed = 0;
            auto latch = std::make_unique<SignalLatch>();
            QTimer trigger;
            trigger.setTimerType(Qt::PreciseTimer);
            trigger.setSingleShot(true);
            QObject::connect(&trigger, &QTimer::timeout, latch.get(), &SignalLatch::trigger);
            trigger.start(c.triggerAfterMs);
            QCoro::Task<> waiting = awaitLatch(latch.get(), &result, &resumed);
            QThread::msleep(400); // the stall: both timers are due when the loop runs again
            ASSERT_TRUE(TestSupport::waitUntil([&] { return resumed > 0; }, 10'000));
            TestSupport::spin(100); // whatever is still queued runs now
            latch.reset();
            TestSupport::spin(100);
            EXPECT_EQ(resumed, 1);
            EXPECT_EQ(result, c.fired);
        }
    }
}

TEST(SignalLatch, ATriggerBeforeTheWaitIsNotLostAndNoLimitMeansNone) {
    SignalLatch early;
    early.trigger();
    EXPECT_TRUE(TestSupport::await(early.wait(std::chrono::milliseconds(10))));
    SignalLatch late;
    QTimer::singleShot(200, &late, &SignalLatch::trigger);
    EXPECT_TRUE(TestSupport::await(late.wait(std::chrono::milliseconds(-1))));
}

// Temporaries inside a co_await expression live until the await is over and end once. Debian
// 12's g++ breaks this (a lambda there ends twice), which is why the build refuses it (see
// CMakeLists.txt); this holds the compiler in use to it. The counters are plain ints (no heap),
// so a wrong count shows as a count rather than as a sanitizer report.
namespace {
struct Census {
    int made = 0;
    int ended = 0;
};
struct Counted {
    Census* census;
    explicit Counted(Census* c) : census(c) { ++census->made; }
    Counted(const Counted& other) : census(other.census) { ++census->made; }
    ~Counted() { ++census->ended; }
    Counted& operator=(const Counted&) = delete;
};
template <class F>
QCoro::Task<int> callLater(F f) {
    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    co_return f();
}
QCoro::Task<int> lambdaInsideAwait(Census* census) {
    const Counted counted(census);
    co_return co_await callLater([counted] { return counted.census ? 1 : 0; });
}
// How many of the arguments' copies had ended when the callee read its argument, after a pause.
QCoro::Task<int> endedBeforeRead(const Counted& counted) {
    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    co_return counted.census->ended;
}
QCoro::Task<int> argumentInsideAwait(Census* census) { co_return co_await endedBeforeRead(Counted(census)); }
} // namespace

TEST(Coroutines, TemporariesInsideAnAwaitLiveThroughItAndEndOnce) {
    Census lambdas;
    EXPECT_EQ(TestSupport::await(lambdaInsideAwait(&lambdas)), 1);
    EXPECT_EQ(lambdas.ended, lambdas.made) << "a lambda inside the await, made " << lambdas.made << " times";

    Census arguments;
    EXPECT_EQ(TestSupport::await(argumentInsideAwait(&arguments)), 0) << "the argument ended before the callee read it";
    EXPECT_EQ(arguments.ended, arguments.made) << "an argument inside the await, made " << arguments.made << " times";
}
