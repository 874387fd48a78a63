#pragma once

#include "sample_sums.h"

#include <QtGlobal>

#include <functional>

// The sums of every complete block of blockSize samples of a sample block, and of every complete group of groupSize
// such blocks, kept beside the samples as they are stored: the sums of any range then come from at most
// 2 (blockSize - 1) samples, 2 (groupSize - 1) blocks and one group per groupSize · blockSize samples, whatever the
// range's length, and never from a rescan.
//
// One writer takes the samples in, in order; a summary is complete, and never changes again, once its last sample is
// taken in. Like the samples it sums, it is in place before the block publishes that sample, so any thread that has
// seen a sample published may read the summaries up to it.
class SampleSummaries {
public:
    // 1024 samples a block keep the summaries at an eighth of a byte per sample (1.2 MB for a full store) while
    // the samples read one by one at a range's ends stay a few thousand; 64 blocks a group bring a full store's ten
    // thousand blocks down to some 150 groups, so that a long range merges a few hundred sums, not thousands.
    static constexpr qint32 blockSize = 1024;
    static constexpr qint32 groupSize = 64;

    explicit SampleSummaries(qint32 capacity);
    ~SampleSummaries();
    Q_DISABLE_COPY_MOVE(SampleSummaries)

    // Takes in sample `sample`, all before it taken in already.
    void take(qint32 sample, qint64 elapsedMs, qint32 distance) {
        m_open.add(sample, elapsedMs, distance);
        if (sample % blockSize == 0)
            closeBlock(sample / blockSize - 1);
    }

    // The elapsed device time and distance of a sample.
    struct Sample {
        qint64 elapsedMs;
        qint32 distance;
    };
    using SampleReader = std::function<Sample(qint32)>;

    // The sums of samples first..last, all taken in and published, with `read` giving the samples themselves.
    SampleSums sums(qint32 first, qint32 last, const SampleReader &read) const;

private:
    void closeBlock(qint32 block);

    // The writer's alone: the block and the group being filled.
    SampleSums m_open;
    SampleSums m_openGroup;
    // Zero-filled by the system, so that what is never filled costs no memory.
    SampleSums *m_blocks;
    SampleSums *m_groups;
};
