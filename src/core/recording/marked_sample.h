#pragma once

#include "sample_block.h"

#include <QtGlobal>

// A published sample that a cursor names: its number, the device's own time on it, its elapsed device time (added up
// across restarts) and its distance.
struct MarkedSample {
    qint32 sample = 0;
    qint32 deviceMs = 0;
    qint64 elapsedMs = 0;
    qint32 distance = 0;

    static MarkedSample of(const SampleBlock &block, qint32 sample) {
        return {sample, block.times(sample, 1)[0], block.elapsedMs(sample), block.distances(sample, 1)[0]};
    }
};
