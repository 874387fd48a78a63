#include "axis_ticks.h"

#include "figure_text.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The decimals a step needs: none for whole steps, one for tenths, and so on.
int decimalsOf(double step) {
    return std::max(0, -int(std::floor(std::log10(step) + 1e-9)));
}

// 10^exponent as the nearest double, the value the decimal literal has. std::pow may miss it by an ulp (it does with
// the Windows runtime), and a step a hair too long loses the tick at the end of the span.
double powerOfTen(int exponent) {
    double power = 1;
    for (int i = 0; i < std::abs(exponent); ++i)
        power *= 10;
    return exponent < 0 ? 1 / power : power;
}

// The smallest of 1, 2, 5 and 10 times a power of ten that is at least `raw`, or the nearest of them with `nearest`.
double roundStep(double raw, bool nearest) {
    const double magnitude = powerOfTen(int(std::floor(std::log10(raw))));
    const double normalised = raw / magnitude;
    const double factor = nearest ? (normalised < 1.5 ? 1
                                     : normalised < 3 ? 2
                                     : normalised < 7 ? 5
                                                      : 10)
                                  : (normalised <= 1   ? 1
                                     : normalised <= 2 ? 2
                                     : normalised <= 5 ? 5
                                                       : 10);
    return factor * magnitude;
}

// Every multiple of `step` inside [min, max].
AxisTicks ticksAt(double min, double max, double step) {
    AxisTicks ticks;
    ticks.step = step;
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

bool isSpan(double min, double max) {
    const double span = max - min;
    return span > 0 && std::isfinite(span);
}

} // namespace

AxisTicks niceTicks(double min, double max, int wanted) {
    if (!isSpan(min, max))
        return {};
    return ticksAt(min, max, roundStep((max - min) / std::max(wanted, 1), true));
}

QString tickLabel(double value, double step) {
    const int decimals = decimalsOf(step);
    if (decimals <= 12 && std::abs(value) < 1e15)
        return QString::number(value, 'f', decimals);
    return QString::number(value, 'g', 12);
}

AxisTicks timeTicks(double min, double max, int wanted) {
    if (!isSpan(min, max))
        return {};
    constexpr double shortest = 0.001;
    constexpr double day = 86400;
    constexpr std::array<double, 16> clockSteps{1,   2,   5,   10,   15,   30,   60,    120,
                                                300, 600, 900, 1800, 3600, 7200, 10800, 21600};
    // A span that divides evenly must not come out a hair longer and take the next larger step.
    const double raw = (max - min) / std::max(wanted, 1) * (1 - 1e-9);
    double step;
    if (raw <= 1)
        step = std::max(shortest, roundStep(raw, false));
    else if (raw <= 43200)
        step = raw > clockSteps.back() ? 43200 : *std::lower_bound(clockSteps.begin(), clockSteps.end(), raw);
    else
        step = day * roundStep(raw / day, false);
    return ticksAt(min, max, step);
}

QString timeTickLabel(double value, const AxisTicks &ticks) {
    double largest = 0;
    for (double tick : ticks.values)
        largest = std::max(largest, std::abs(tick));
    return elapsedText(value, timeFormatFor(largest, ticks.step), std::min(3, decimalsOf(ticks.step)));
}
