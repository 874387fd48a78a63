#pragma once

#include <QtGlobal>

#include <vector>

// Each sample's elapsed device time: how long after the recording's first sample the device's own clock says it
// came. A device reset or a counter that wraps makes the clock run back; the sample after that begins a new segment,
// and the segments are added up so that the elapsed time never decreases. The time the device spent restarting is
// unknown: the step before the restart stands in for it.
//
// Only the restarts are kept, so a recording that never restarts costs nothing here and a lookup is O(log restarts).
class DeviceTimeline {
public:
    // The clock ran back between two consecutive samples.
    static bool ranBack(qint32 previousMs, qint32 nextMs) { return nextMs < previousMs; }

    // Takes in sample `sample` of the device times `times` (indexed from 1), all before it taken in already. O(1);
    // memory is allocated at a restart only.
    void take(const qint32 *times, qint32 sample) {
        if (sample > 1 && ranBack(times[sample - 1], times[sample]))
            beginSegment(times, sample);
    }

    qint32 restarts() const { return qint32(m_segments.size()); }

    // The elapsed device time of a sample taken in, in milliseconds: 0 for the first.
    qint64 elapsedMs(const qint32 *times, qint32 sample) const;

private:
    // A segment after a restart: its samples' elapsed time is their device time plus the offset.
    struct Segment {
        qint32 first;
        qint64 offsetMs;
    };

    void beginSegment(const qint32 *times, qint32 sample);

    std::vector<Segment> m_segments;
};
