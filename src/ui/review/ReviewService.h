#pragma once

#include <QString>

#include <QCoroTask>

// When to ask for an app rating. All its state lives in the preference store, so the pacing
// holds across program runs: at most three requests ever, none after two failed ones, and
// requests at least seven whole days apart. Every refusal and every request is a line in the
// developer log; nothing is ever shown to the user.
class ReviewService {
public:
    static inline const QString kHasRated = QStringLiteral("hasRated");
    static inline const QString kAppLaunchCount = QStringLiteral("appLaunchCount");
    static inline const QString kReviewCount = QStringLiteral("reviewCount");
    static inline const QString kConsecutiveRejections = QStringLiteral("consecutiveRejections");
    static inline const QString kLastReviewRequestTime = QStringLiteral("lastReviewRequestTime");
    static inline const QString kLastRejectedTime = QStringLiteral("lastRejectedTime");

    static constexpr int kMinLaunches = 2;
    static constexpr int kMaxRequests = 3;
    static constexpr int kMaxRejections = 2;
    static constexpr int kMinDaysApart = 7;

    static QCoro::Task<> checkAndRequestReview();

    static QCoro::Task<bool> shouldRequestReview();
    // Where a finer choice of moment would go; every moment is a good one for now.
    static QCoro::Task<bool> isOptimalTiming();
    static QCoro::Task<> requestReviewWithFeedback();
    static QCoro::Task<> handleRejection();

    // The system's rating prompt. The desktop has none: the request ends at once, doing nothing.
    static QCoro::Task<> requestReview();
};
