/*
 * Reads distances in place through a pointer into the block it shares, and adds only their
 * extremes, computed as integers and widened to double on return.
 */
#include "shared_points.h"

SharedPoints::SharedPoints(std::shared_ptr<const SampleBlock> block, qint32 firstSample, double firstX)
    : m_block(std::move(block)), m_firstSample(firstSample), m_firstX(firstX),
      m_distances(m_block->distances(firstSample, 0).data()) {}

void SharedPoints::extend(qint32 count) {
    for (qint32 i = 0; i < count; ++i) {
        // Counted first, because grow() reads the value at count - 1.
        ++m_count;
        m_extremes.grow(m_distances, m_count);
    }
}

MinMax SharedPoints::yRange(qsizetype begin, qsizetype end) const {
    const Extremes<qint32> extremes = m_extremes.range(m_distances, begin, end);
    return {double(extremes.min), double(extremes.max)};
}
