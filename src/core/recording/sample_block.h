#pragma once

#include "device_timeline.h"
#include "sample_summaries.h"

#include <QtGlobal>

#include <atomic>
#include <memory>
#include <span>

// One recording's samples: device times and distances, indexed 1 to capacity, allocated once and never moved. Its
// memory comes zero-filled from the system and is not touched here, so an unused block costs address space, not
// resident memory.
//
// A block has one writer, whoever holds it as non-const: the recording state, or a reader filling it from a file. It
// writes only through append(), which publishes the sample with it, so entries 1..published() never change again; a
// new recording gets a new block instead of overwriting this one. Any thread that holds the block may therefore read
// what was published (the export of a save, the recovery file's writer, the chart) while the recording goes on,
// without a lock. Beside the samples, append() keeps their summaries, from which the statistics of any range come.
class SampleBlock {
public:
    // The size of the program's sample store: the samples one recording can hold.
    static constexpr qint32 storeCapacity = 9'999'000;

    // A block that, once its last holder lets go, is freed on a worker thread: giving back a full block takes longer
    // than a frame of the user interface, and any holder may happen to be the last (a save, the chart, a new
    // recording replacing this one).
    static std::shared_ptr<SampleBlock> create(qint32 capacity);

    explicit SampleBlock(qint32 capacity);
    ~SampleBlock();
    Q_DISABLE_COPY_MOVE(SampleBlock)

    qint32 capacity() const { return m_capacity; }
    // How many samples are final; the entries up to it are visible to the thread that read it.
    qint32 published() const { return m_published.load(std::memory_order_acquire); }

    // Stores the next sample and makes it final; false, storing nothing, when the block is full.
    bool append(qint32 time, qint32 distance) {
        const qint32 next = m_published.load(std::memory_order_relaxed) + 1;
        if (next > m_capacity)
            return false;
        m_times[next] = time;
        m_distances[next] = distance;
        m_timeline.take(m_times, next);
        m_summaries.take(next, m_timeline.elapsedMs(m_times, next), distance);
        m_published.store(next, std::memory_order_release);
        return true;
    }

    // Entries first..first+count-1, which must have been published.
    std::span<const qint32> times(qint32 first, qint32 count) const { return {m_times + first, std::size_t(count)}; }
    std::span<const qint32> distances(qint32 first, qint32 count) const {
        return {m_distances + first, std::size_t(count)};
    }

    // The elapsed device time of a published sample in milliseconds, added up across the clock's restarts (see
    // DeviceTimeline); any thread that holds the block may ask, as for the columns.
    qint64 elapsedMs(qint32 sample) const { return m_timeline.elapsedMs(m_times, sample); }

    // The exact sums of published samples first..last, from the summaries kept as they were stored: O(thousands) of
    // steps whatever the range.
    SampleSums sums(qint32 first, qint32 last) const;

private:
    qint32 m_capacity;
    // Before the columns: made first, it is given back by itself if making them fails.
    SampleSummaries m_summaries;
    qint32 *m_times;
    qint32 *m_distances;
    DeviceTimeline m_timeline;
    std::atomic<qint32> m_published{0};
};

// Samples first..first+count-1 of a block, held so that they stay readable whatever the recording does meanwhile. A
// recording's samples begin with the first; a range of them, anywhere.
struct SampleSnapshot {
    std::shared_ptr<const SampleBlock> block;
    qint32 count = 0;
    qint32 first = 1;

    std::span<const qint32> times() const { return block ? block->times(first, count) : std::span<const qint32>(); }
    std::span<const qint32> distances() const {
        return block ? block->distances(first, count) : std::span<const qint32>();
    }
};
