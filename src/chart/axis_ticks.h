#pragma once

#include <QString>

#include <vector>

// Tick marks of one axis at round numbers (1, 2 or 5 times a power of ten).
struct AxisTicks {
    double step = 0;
    std::vector<double> values;
};

// About `wanted` ticks inside [min, max]; none for an empty or non-finite span.
AxisTicks niceTicks(double min, double max, int wanted);

// A tick value written with just the decimals its step needs.
QString tickLabel(double value, double step);
