/*
 * beginSegment fixes a new segment's offset from the elapsed time of the sample before it;
 * elapsedMs finds a sample's segment by binary search and adds that offset.
 */
#include "device_timeline.h"

DeviceTimeline::DeviceTimeline(qint32 capacity) : m_capacity(capacity) {}

DeviceTimeline::~DeviceTimeline() = default;

qint64 DeviceTimeline::elapsedMs(const qint32 *times, qint32 sample) const {
    const qint32 count = m_count.load(std::memory_order_acquire);
    // The count is tested first because m_chunks is null until the first restart.
    if (count == 0 || sample < segment(0).first)
        return qint64(times[sample]) - times[1];
    // The last segment that begins at or before the sample.
    qint32 low = 0;
    qint32 high = count;
    while (high - low > 1) {
        const qint32 middle = low + (high - low) / 2;
        if (segment(middle).first <= sample)
            low = middle;
        else
            high = middle;
    }
    return times[sample] + segment(low).offsetMs;
}

void DeviceTimeline::beginSegment(const qint32 *times, qint32 sample) {
    const qint32 before = sample - 1;
    const bool stepBefore = before > 1 && !ranBack(times[before - 1], times[before]);
    // For times 100, 150, 200, 10 the bridge is 50 and the offset 100 + 50 - 10 = 140, so sample 4
    // is at 150. Right after another restart the bridge is 0.
    const qint64 bridgeMs = stepBefore ? qint64(times[before]) - times[before - 1] : 0;
    const Segment next{sample, elapsedMs(times, before) + bridgeMs - times[sample]};
    const qint32 index = m_count.load(std::memory_order_relaxed);
    if (!m_chunks)
        m_chunks = std::make_unique<std::unique_ptr<Segment[]>[]>(std::size_t(m_capacity / chunkSize + 1));
    if (index % chunkSize == 0)
        m_chunks[index / chunkSize] = std::make_unique_for_overwrite<Segment[]>(chunkSize);
    m_chunks[index / chunkSize][index % chunkSize] = next;
    m_count.store(index + 1, std::memory_order_release);
}
