/*
 * Runs the decision whether to ask for a rating against counters placed in the store. Each case
 * clears the store, writes its values, runs the check once and compares snapshots of the stored
 * keys from before and after. The log tells which rule decided. Store and log are shared by all
 * cases, so the store is cleared and only the log text added since the case began is searched.
 */
#include "Logger.h"
#include "ReviewService.h"
#include "SpUtil.h"
#include "TestSupport.h"

#include <QDateTime>
#include <QFile>
#include <QVariantMap>

#include <gtest/gtest.h>

using TestSupport::await;

namespace {

constexpr qint64 kHourMs = 3'600'000;
constexpr qint64 kDayMs = 24 * kHourMs;

// Returns decoded text, so its size counts characters. A start position must come from this
// function too: a byte count would point too far once the log holds Chinese lines.
QString logText() {
    QFile file(Log::filePath());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

const QStringList& policyKeys() {
    static const QStringList keys{ReviewService::kHasRated, ReviewService::kAppLaunchCount, ReviewService::kReviewCount,
                                  ReviewService::kConsecutiveRejections, ReviewService::kLastReviewRequestTime,
                                  ReviewService::kLastRejectedTime};
    return keys;
}

// Keys that are absent are left out, so a counter that the check creates without need makes the
// two snapshots differ.
QVariantMap storedPolicy() {
    QVariantMap stored;
    for (const QString& key : policyKeys()) {
        const QVariant value = SpUtil::getDynamic(key);
        if (value.isValid()) stored.insert(key, value);
    }
    return stored;
}

} // namespace

TEST(ReviewPolicy, DecidesFromTheStoredCountersAlone) {
    struct Case {
        const char* name;
        QVariantMap stored;     // times are given relative to now
        bool requests;
        const char* logLine;
    };
    // The cases sit on both sides of each limit: 1 and 2 launches, 2 and 3 requests, 1 and 2
    // rejections, just under 7 days and exactly 7. A time in the future gives a negative distance,
    // which counts as too short.
    const Case cases[] = {
        {"empty store", {}, false, "启动次数不足，暂不请求评分: 0 < 2"},
        {"one launch", {{"appLaunchCount", 1}}, false, "启动次数不足，暂不请求评分: 1 < 2"},
        {"second launch", {{"appLaunchCount", 2}}, true, "已请求应用内评分"},
        {"already rated", {{"hasRated", true}, {"appLaunchCount", 2}}, false, "用户已评分，跳过请求"},
        {"not rated", {{"hasRated", false}, {"appLaunchCount", 5}}, true, "已请求应用内评分"},
        {"third request", {{"appLaunchCount", 9}, {"reviewCount", 2}}, true, "已请求应用内评分"},
        {"three requests made", {{"appLaunchCount", 9}, {"reviewCount", 3}}, false, "已达到年度请求次数限制"},
        {"one rejection", {{"appLaunchCount", 2}, {"consecutiveRejections", 1}}, true, "已请求应用内评分"},
        {"two rejections", {{"appLaunchCount", 2}, {"consecutiveRejections", 2}}, false, "用户连续拒绝次数过多，暂停请求"},
        {"6 d 23 h ago", {{"appLaunchCount", 2}, {"lastReviewRequestTime", -(6 * kDayMs + 23 * kHourMs)}}, false, "距离上次请求时间过短"},
        {"exactly 7 d ago", {{"appLaunchCount", 2}, {"lastReviewRequestTime", -7 * kDayMs}}, true, "已请求应用内评分"},
        {"in the future", {{"appLaunchCount", 2}, {"lastReviewRequestTime", kHourMs}}, false, "距离上次请求时间过短"},
        {"6 d in the future", {{"appLaunchCount", 2}, {"lastReviewRequestTime", 6 * kDayMs}}, false, "距离上次请求时间过短"},
    };
    await(SpUtil::getInstance());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(SpUtil::clear());
        for (auto it = c.stored.begin(); it != c.stored.end(); ++it) {
            QVariant value = it.value();
            // The offset becomes a real time just before use. For -604'800'000 ms, or 7 days, the
            // moments that pass until the check only widen the gap, so the case cannot slip under
            // the limit.
            if (it.key() == ReviewService::kLastReviewRequestTime)
                value = QDateTime::currentMSecsSinceEpoch() + it.value().toLongLong();
            ASSERT_TRUE(SpUtil::setDataNow(it.key(), value));
        }
        QVariantMap before = storedPolicy();
        const qsizetype logStart = logText().size();

        const qint64 start = QDateTime::currentMSecsSinceEpoch();
        await(ReviewService::checkAndRequestReview());
        const qint64 end = QDateTime::currentMSecsSinceEpoch();

        EXPECT_TRUE(logText().mid(logStart).contains(QString::fromUtf8(c.logLine))) << logText().mid(logStart).toStdString();
        QVariantMap after = storedPolicy();
        // A request may change two keys. Both are checked and taken out of the two snapshots, so
        // the final comparison covers the rest; without a request nothing is taken out and the
        // snapshots must match whole. A missing count reads as 0, so the first request has to
        // leave 1.
        if (c.requests) {
            EXPECT_EQ(after.take(ReviewService::kReviewCount).toInt(), before.value(ReviewService::kReviewCount).toInt() + 1);
            const qint64 at = after.take(ReviewService::kLastReviewRequestTime).toLongLong();
            EXPECT_GE(at, start);
            EXPECT_LE(at, end);
            before.remove(ReviewService::kReviewCount);
            before.remove(ReviewService::kLastReviewRequestTime);
        }
        EXPECT_EQ(after, before);
    }
}
