#include "ReviewService.h"

#include "Logger.h"
#include "SpUtil.h"
#include "Timing.h"

#include <QDateTime>
#include <QTimer>

#include <stdexcept>

namespace {

constexpr qint64 kDayMs = 86'400'000;
// The rating prompt comes a little after the decision, not in the middle of start-up.
constexpr int kReviewRequestDelay = 5'000;

int storedCount(const QString& key) { return SpUtil::getData<int>(key, 0); }

// A write the store refused is a failed request, not a recorded one.
void store(const QString& key, const QVariant& value) {
    if (!SpUtil::setDataNow(key, value)) throw std::runtime_error("the preference store refused " + key.toStdString());
}

} // namespace

QCoro::Task<> ReviewService::checkAndRequestReview() {
    co_await SpUtil::getInstance();
    if (SpUtil::getData<bool>(kHasRated, false)) {
        Log::info(QStringLiteral("用户已评分，跳过请求"));
        co_return;
    }
    if (!co_await shouldRequestReview()) co_return;
    if (!co_await isOptimalTiming()) co_return;
    co_await requestReviewWithFeedback();
}

QCoro::Task<bool> ReviewService::shouldRequestReview() {
    const int launches = storedCount(kAppLaunchCount);
    if (launches < kMinLaunches) {
        Log::info(QStringLiteral("启动次数不足，暂不请求评分: %1 < %2").arg(launches).arg(kMinLaunches));
        co_return false;
    }
    if (storedCount(kReviewCount) >= kMaxRequests) {
        Log::info(QStringLiteral("已达到年度请求次数限制"));
        co_return false;
    }
    if (storedCount(kConsecutiveRejections) >= kMaxRejections) {
        Log::info(QStringLiteral("用户连续拒绝次数过多，暂停请求"));
        co_return false;
    }
    if (SpUtil::getDynamic(kLastReviewRequestTime).isValid()) {
        const qint64 last = SpUtil::getData<qint64>(kLastReviewRequestTime, 0);
        // Whole days, the fraction dropped toward zero: a time in the future (the clock was set
        // back) gives a negative count and blocks until the clock is seven days past it.
        const qint64 days = (QDateTime::currentMSecsSinceEpoch() - last) / kDayMs;
        if (days < kMinDaysApart) {
            Log::info(QStringLiteral("距离上次请求时间过短"));
            co_return false;
        }
    }
    co_return true;
}

QCoro::Task<bool> ReviewService::isOptimalTiming() { co_return true; }

QCoro::Task<> ReviewService::requestReviewWithFeedback() {
    bool failed = false;
    try {
        store(kLastReviewRequestTime, QDateTime::currentMSecsSinceEpoch());
        store(kReviewCount, storedCount(kReviewCount) + 1);
        QTimer::singleShot(Timing::scaled(kReviewRequestDelay), [] { requestReview(); });
        Log::info(QStringLiteral("已请求应用内评分"));
    } catch (const std::exception& e) {
        Log::warning(QStringLiteral("请求评分失败: ") + Log::describe(e));
        failed = true;
    }
    if (failed) co_await handleRejection();
}

QCoro::Task<> ReviewService::handleRejection() {
    try {
        store(kConsecutiveRejections, storedCount(kConsecutiveRejections) + 1);
        store(kLastRejectedTime, QDateTime::currentMSecsSinceEpoch());
    } catch (const std::exception& e) {
        Log::warning(QStringLiteral("review: the rejection was not recorded: ") + Log::describe(e));
    }
    co_return;
}

QCoro::Task<> ReviewService::requestReview() {
    Log::debug(QStringLiteral("review: no rating prompt on the desktop"));
    co_return;
}
