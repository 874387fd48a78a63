#include "range_statistics.h"

#include <cmath>

RangeStatistics rangeStatistics(const SampleBlock &block, qint32 first, qint32 last) {
    const SampleSums s = block.sums(first, last);
    const qint64 n = s.count;
    RangeStatistics statistics;
    statistics.first = first;
    statistics.last = last;
    statistics.count = n;
    statistics.minimum = s.minimum;
    statistics.minimumSample = s.minimumSample;
    statistics.maximum = s.maximum;
    statistics.maximumSample = s.maximumSample;
    statistics.mean = double(s.distances) / double(n);
    if (n > 1) {
        // n² times the variance's numerator over n: n Σy² - (Σy)², whole and at most 109 bits for any store.
        const Int128 spread = n * s.distanceSquares - Int128(s.distances) * s.distances;
        statistics.standardDeviation = std::sqrt(double(spread) / (double(n) * double(n - 1)));
    }
    // The slope is n Σuy - Σu Σy over n Σu² - (Σu)², both whole.
    const Int256 timeSpread = s.timeSquares.times(quint64(n)) - Int256::product(s.times, s.times);
    if (!timeSpread.isZero()) {
        const Int256 covariance = Int256::product(n, s.timesDistances) - Int256::product(s.times, s.distances);
        statistics.slopePerSecond = 1000.0 * covariance.toDouble() / timeSpread.toDouble();
    }
    return statistics;
}
