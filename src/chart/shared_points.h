#pragma once

#include "minmax_pyramid.h"
#include "sample_block.h"

#include <memory>

// A stretch of a series' points that are samples of a recording, read from its block instead of copied: point j lies
// at x = firstX + j with the distance of sample firstSample + j as y. The block's published entries never change,
// so holding it keeps them as they were added. Its own memory is the extremes of the distances, about an eighth of a
// byte per point.
class SharedPoints {
public:
    SharedPoints(std::shared_ptr<const SampleBlock> block, qint32 firstSample, double firstX);

    qsizetype count() const { return m_count; }
    double x(qsizetype j) const { return m_firstX + double(j); }
    double y(qsizetype j) const { return m_distances[j]; }
    qint32 sample(qsizetype j) const { return m_firstSample + qint32(j); }
    // The elapsed device time of point j's sample; it never decreases with j.
    double deviceSeconds(qsizetype j) const { return double(m_block->elapsedMs(sample(j))) / 1000.0; }

    // The sample that the next point would have to be, and its x.
    qint32 nextSample() const { return m_firstSample + qint32(m_count); }
    double nextX() const { return x(m_count); }
    const SampleBlock *block() const { return m_block.get(); }
    // Takes in the next `count` samples, which must be published.
    void extend(qint32 count = 1);

    // Extremes of y over points [begin, end), which must not be empty.
    MinMax yRange(qsizetype begin, qsizetype end) const;

private:
    // Reads of a range cost up to twice the fan-out at each level; at 64 a repaint of ten million points asks a few
    // thousand such ranges and stays well under a millisecond, while the summaries take 8 bytes per 63 points.
    static constexpr qsizetype fanOut = 64;

    std::shared_ptr<const SampleBlock> m_block;
    qint32 m_firstSample;
    double m_firstX;
    // The block's distances from firstSample on; the block never moves them.
    const qint32 *m_distances;
    qsizetype m_count = 0;
    MinMaxLevels<qint32, fanOut> m_extremes;
};
