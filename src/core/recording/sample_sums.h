#pragma once

#include "wide_integer.h"

#include <QtGlobal>

// Exact sums over a set of samples, from which their count, extremes, mean, variance and the least-squares slope of
// distance over elapsed device time follow. Times enter relative to baseMs, the elapsed device time of the first
// sample taken in, so that the sums stay small; merging the sums of later samples moves those onto this base exactly.
// Every figure is a whole number: nothing is rounded until the statistics are worked out from them.
//
// Sizes: a distance has 32 bits and a count at most 24; an elapsed time, added up across restarts, at most 56. The
// distance sums and the cross sum fit 128 bits for any store, and the squares of times 256.
struct SampleSums {
    qint64 count = 0;
    qint64 baseMs = 0;
    qint64 distances = 0;
    Int128 distanceSquares = 0;
    // Sums of u = elapsed device time - baseMs.
    Int128 times = 0;
    Int256 timeSquares;
    Int128 timesDistances = 0;
    // The smallest and largest distance, each with the first sample that has it.
    qint32 minimum = 0;
    qint32 minimumSample = 0;
    qint32 maximum = 0;
    qint32 maximumSample = 0;

    // Takes in one sample: its number, elapsed device time and distance.
    void add(qint32 sample, qint64 elapsedMs, qint32 distance) {
        if (count == 0) {
            baseMs = elapsedMs;
            minimum = maximum = distance;
            minimumSample = maximumSample = sample;
        } else if (distance < minimum) {
            minimum = distance;
            minimumSample = sample;
        } else if (distance > maximum) {
            maximum = distance;
            maximumSample = sample;
        }
        const Int128 u = elapsedMs - baseMs;
        ++count;
        distances += distance;
        distanceSquares += Int128(distance) * distance;
        times += u;
        timeSquares += u * u;
        timesDistances += u * distance;
    }

    // Takes in the sums of samples that all come after those taken in so far.
    void add(const SampleSums &later);
};
