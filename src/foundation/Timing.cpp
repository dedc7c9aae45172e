#include "Timing.h"

#include "AppSettings.h"

#include <algorithm>
#include <cmath>

namespace {
double& currentScale() {
    static double value = AppSettings::timeScale();
    return value;
}
} // namespace

namespace Timing {

double scale() { return currentScale(); }
void setScale(double value) { currentScale() = value > 0 ? value : 1.0; }

int scaled(int ms) {
    if (ms <= 0) return 0;
    return std::max(1, static_cast<int>(std::lround(ms * currentScale())));
}

} // namespace Timing
