#pragma once

#include <QtGlobal>

#include <atomic>
#include <memory>
#include <span>

// One recording's samples: device times and distances, indexed 1 to capacity, allocated once and never moved. Its
// memory comes zero-filled from the system and is not touched here, so an unused block costs address space, not
// resident memory.
//
// Only the recording state writes a block, and only above the published count: entries 1..published() never change
// again, because a new recording gets a new block instead of overwriting this one. So any thread that holds the block
// may read what was published (the export of a save, the recovery file's writer, the chart) while the recording goes
// on, without a lock.
class SampleBlock {
public:
    explicit SampleBlock(qint32 capacity);
    ~SampleBlock();
    Q_DISABLE_COPY_MOVE(SampleBlock)

    qint32 capacity() const { return m_capacity; }
    // How many samples are final; the entries up to it are visible to the thread that read it.
    qint32 published() const { return m_published.load(std::memory_order_acquire); }

    // Entries first..first+count-1, which must have been published.
    std::span<const qint32> times(qint32 first, qint32 count) const { return {m_times + first, std::size_t(count)}; }
    std::span<const qint32> distances(qint32 first, qint32 count) const {
        return {m_distances + first, std::size_t(count)};
    }

private:
    friend class RecordingState;

    // Makes entries 1..count final; count never goes down.
    void publish(qint32 count) { m_published.store(count, std::memory_order_release); }

    qint32 m_capacity;
    qint32 *m_times;
    qint32 *m_distances;
    std::atomic<qint32> m_published{0};
};

// Samples 1..count of a block, held so that they stay readable whatever the recording does meanwhile.
struct SampleSnapshot {
    std::shared_ptr<const SampleBlock> block;
    qint32 count = 0;

    std::span<const qint32> times() const { return block ? block->times(1, count) : std::span<const qint32>(); }
    std::span<const qint32> distances() const { return block ? block->distances(1, count) : std::span<const qint32>(); }
};
