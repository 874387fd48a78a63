/*
 * Turns device times into elapsed time by adding the offset of the last segment that begins at or
 * before the sample.
 */
#include "device_timeline.h"

#include <algorithm>

qint64 DeviceTimeline::elapsedMs(const qint32 *times, qint32 sample) const {
    if (m_segments.empty() || sample < m_segments.front().first)
        return qint64(times[sample]) - times[1];
    const auto after = std::upper_bound(m_segments.begin(), m_segments.end(), sample,
                                        [](qint32 s, const Segment &segment) { return s < segment.first; });
    return times[sample] + std::prev(after)->offsetMs;
}

void DeviceTimeline::beginSegment(const qint32 *times, qint32 sample) {
    const qint32 before = sample - 1;
    const bool stepBefore = before > 1 && !ranBack(times[before - 1], times[before]);
    const qint64 bridgeMs = stepBefore ? qint64(times[before]) - times[before - 1] : 0;
    // For times 100, 110, 5 the offset is 10 + 10 - 5 = 15, so sample 3 lands at 20.
    m_segments.push_back({sample, elapsedMs(times, before) + bridgeMs - times[sample]});
}
