#include "axis_ticks.h"

#include <algorithm>
#include <cmath>

AxisTicks niceTicks(double min, double max, int wanted) {
    AxisTicks ticks;
    const double span = max - min;
    if (!(span > 0) || !std::isfinite(span))
        return ticks;

    const double raw = span / std::max(wanted, 1);
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const double normalised = raw / magnitude;
    const double factor = normalised < 1.5 ? 1 : normalised < 3 ? 2 : normalised < 7 ? 5 : 10;
    ticks.step = factor * magnitude;
    if (!(ticks.step > 0) || !std::isfinite(ticks.step))
        return ticks;

    // Ends that are multiples of the step stay ticks despite rounding in the division.
    constexpr double slack = 1e-9;
    const double first = std::ceil(min / ticks.step - slack);
    const double last = std::floor(max / ticks.step + slack);
    // A span near the resolution of doubles could otherwise ask for an endless run of equal ticks.
    constexpr double maxTicks = 1000;
    if (!(last - first < maxTicks))
        return ticks;
    for (double k = first; k <= last; ++k)
        ticks.values.push_back(k * ticks.step + 0.0); // + 0.0 turns -0 into 0
    return ticks;
}

QString tickLabel(double value, double step) {
    const int decimals = std::max(0, -int(std::floor(std::log10(step) + 1e-9)));
    if (decimals <= 12 && std::abs(value) < 1e15)
        return QString::number(value, 'f', decimals);
    return QString::number(value, 'g', 12);
}
