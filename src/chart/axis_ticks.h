#pragma once

#include <QString>

#include <vector>

// Tick marks of one axis at round values.
struct AxisTicks {
    double step = 0;
    std::vector<double> values;
};

// About `wanted` ticks inside [min, max] at round numbers (1, 2 or 5 times a power of ten); none for an empty or
// non-finite span.
AxisTicks niceTicks(double min, double max, int wanted);

// A tick value written with just the decimals its step needs.
QString tickLabel(double value, double step);

// At most `wanted` ticks inside [min, max] seconds at round times: 1, 2 or 5 milliseconds times a power of ten below
// a second; 1, 2, 5, 10, 15 or 30 seconds or minutes; 1, 2, 3, 6 or 12 hours; 1, 2 or 5 days times a power of ten.
// None for an empty or non-finite span.
AxisTicks timeTicks(double min, double max, int wanted);

// A tick of a time axis as a time: the largest tick chooses seconds, m:ss, h:mm:ss or days, the step the decimals.
QString timeTickLabel(double value, const AxisTicks &ticks);
