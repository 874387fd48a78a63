/*
 * Fixes both axis scales once, at construction.
 */
#include "chart_transform.h"

// 101 columns span 100 steps, hence the -1.
ChartTransform::ChartTransform(const QRect &plot, const ChartRange &range)
    : m_plot(plot), m_range(range), m_xScale((plot.width() - 1) / (range.xMax - range.xMin)),
      m_yScale((plot.height() - 1) / (range.yMax - range.yMin)) {}
