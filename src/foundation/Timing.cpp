/*
 * Multiplies nominal delays by one of two separate factors, each read from AppSettings on first
 * use and replaceable afterwards.
 */
#include "Timing.h"

#include "AppSettings.h"

#include <algorithm>
#include <cmath>

namespace {
double& currentScale() {
    static double value = AppSettings::timeScale();
    return value;
}
double& currentLimitScale() {
    static double value = AppSettings::timeScale();
    return value;
}
int apply(int ms, double scale) {
    if (ms <= 0) return 0;
    // At scale 0.1, 5000 ms becomes 500; 1 ms would round to 0 and is raised to 1, so a positive
    // delay never vanishes.
    return std::max(1, static_cast<int>(std::lround(ms * scale)));
}
} // namespace

namespace Timing {

double scale() { return currentScale(); }
// Zero, negative and NaN values all fall back to 1.
void setScale(double value) { currentScale() = value > 0 ? value : 1.0; }
double limitScale() { return currentLimitScale(); }
void setLimitScale(double value) { currentLimitScale() = value > 0 ? value : 1.0; }

int scaled(int ms) { return apply(ms, currentScale()); }
int limit(int ms) { return apply(ms, currentLimitScale()); }

} // namespace Timing
