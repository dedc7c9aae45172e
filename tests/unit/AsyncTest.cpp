#include "Async.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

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
    auto wait = Async::withTimeout(slowValue(300, &finished), 1'000, QStringLiteral("VPN启动超时"), [&] { timedOut = true; });
    try {
        TestSupport::await(std::move(wait)); // 1 s at scale 0.05 is 50 ms
        FAIL() << "no time-out";
    } catch (const Async::TimeoutError& e) {
        EXPECT_STREQ(e.what(), "VPN启动超时");
    }
    EXPECT_TRUE(timedOut);
    EXPECT_FALSE(finished);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return finished; })) << "the work runs on";
}
