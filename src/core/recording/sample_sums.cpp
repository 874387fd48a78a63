#include "sample_sums.h"

void SampleSums::add(const SampleSums &later) {
    if (later.count == 0)
        return;
    if (count == 0) {
        *this = later;
        return;
    }
    // The later times are u' = elapsed - later.baseMs; on this base they are u' + shift.
    const Int128 shift = later.baseMs - baseMs;
    timeSquares +=
        later.timeSquares + Int256::product(2 * shift, later.times) + Int256::product(shift * later.count, shift);
    times += later.times + shift * later.count;
    timesDistances += later.timesDistances + shift * later.distances;
    count += later.count;
    distances += later.distances;
    distanceSquares += later.distanceSquares;
    // Strictly beyond: on a tie the earlier sample stays the one named.
    if (later.minimum < minimum) {
        minimum = later.minimum;
        minimumSample = later.minimumSample;
    }
    if (later.maximum > maximum) {
        maximum = later.maximum;
        maximumSample = later.maximumSample;
    }
}
