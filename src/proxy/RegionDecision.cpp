/*
 * Answers whether the user belongs to the "CN" class, from the stored choice if there is one and
 * otherwise from geo detection plus the account's origin. The fresh answer is saved, so that later
 * calls can take the short path.
 */
#include "RegionDecision.h"

#include "CacheUtils.h"
#include "GeoDetector.h"
#include "Logger.h"

namespace RegionDecision {

namespace {
// A function-local static is built on first use, so setAccountSource works however early it is
// called.
std::function<QString()>& accountSource() {
    static std::function<QString()> source;
    return source;
}
} // namespace

void setAccountSource(std::function<QString()> source) { accountSource() = std::move(source); }

QCoro::Task<bool> isFromCN() {
    if (!CacheUtils::loadIsFirstSelectedRegion())
        co_return CacheUtils::loadSelectedRegion().toLower() == QLatin1String("cn");
    bool fromCN = false;
    try {
        const GeoInfo geo = co_await GeoDetector::detect();
        const QString source = accountSource() ? accountSource()() : QString();
        // Either signal is enough: country "US" with source "cn" gives CN.
        fromCN = geo.countryCode.toUpper() == QLatin1String("CN") || source.toUpper() == QLatin1String("CN");
    } catch (const std::exception& e) {
        Log::warning(QStringLiteral("region decision failed: ") + Log::describe(e));
        fromCN = false;
    }
    Log::info(QStringLiteral("region class decided: ") + (fromCN ? QStringLiteral("CN") : QStringLiteral("OTHER")));
    // The answer does not wait for this write.
    CacheUtils::saveSelectedRegion(fromCN ? QStringLiteral("CN") : QStringLiteral("OTHER")); // not awaited
    co_return fromCN;
}

} // namespace RegionDecision
