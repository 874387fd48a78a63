#pragma once

#include "sample_block.h"

#include <QtGlobal>

#include <optional>

// What the samples of a range of a recording amount to, from every one of them.
struct RangeStatistics {
    qint32 first = 0;
    qint32 last = 0;
    qint64 count = 0;
    qint32 minimum = 0;
    qint32 minimumSample = 0;
    qint32 maximum = 0;
    qint32 maximumSample = 0;
    double mean = 0;
    // The sample standard deviation (n - 1); none for a single sample.
    std::optional<double> standardDeviation;
    // The least-squares slope of distance over elapsed device time, per second; none while every sample carries the
    // same elapsed time.
    std::optional<double> slopePerSecond;

    qint64 peakToPeak() const { return qint64(maximum) - minimum; }
};

// The statistics of published samples first..last (first <= last) of a block, from the exact sums it keeps: each
// figure is the whole numbers' exact quotient rounded once or twice to a double, in O(thousands) of steps whatever the
// range.
RangeStatistics rangeStatistics(const SampleBlock &block, qint32 first, qint32 last);
