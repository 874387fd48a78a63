#pragma once

#include <QtGlobal>

#include <atomic>
#include <memory>

// Each sample's elapsed device time: how long after the recording's first sample the device's own clock says it
// came. A device reset or a counter that wraps makes the clock run back; the sample after that begins a new segment,
// and the segments are added up so that the elapsed time never decreases. The time the device spent restarting is
// unknown: the step before the restart stands in for it.
//
// Only the restarts are kept, so a recording that never restarts costs nothing here and a lookup is O(log restarts).
// One thread takes samples in while others look up those published before: a segment is in place before the count
// that shows it, and segments never move.
class DeviceTimeline {
public:
    // At most one restart per sample of a block of this capacity.
    explicit DeviceTimeline(qint32 capacity);
    ~DeviceTimeline();
    Q_DISABLE_COPY_MOVE(DeviceTimeline)

    // The clock ran back between two consecutive samples.
    static bool ranBack(qint32 previousMs, qint32 nextMs) { return nextMs < previousMs; }

    // Takes in sample `sample` of the device times `times` (indexed from 1), all before it taken in already. O(1);
    // memory is allocated at a restart only, a chunk of them at a time.
    void take(const qint32 *times, qint32 sample) {
        if (sample > 1 && ranBack(times[sample - 1], times[sample]))
            beginSegment(times, sample);
    }

    // The elapsed device time of a sample taken in, in milliseconds: 0 for the first. Any thread may ask for a sample
    // whose publication it has seen.
    qint64 elapsedMs(const qint32 *times, qint32 sample) const;

private:
    // A segment after a restart: its samples' elapsed time is their device time plus the offset.
    struct Segment {
        qint32 first;
        qint64 offsetMs;
    };
    static constexpr qint32 chunkSize = 1024;

    void beginSegment(const qint32 *times, qint32 sample);
    const Segment &segment(qint32 index) const { return m_chunks[index / chunkSize][index % chunkSize]; }

    qint32 m_capacity;
    // One slot per chunk a block of the capacity could need, made at the first restart; a chunk is made when the
    // first segment of it is.
    std::unique_ptr<std::unique_ptr<Segment[]>[]> m_chunks;
    std::atomic<qint32> m_count{0};
};
