#pragma once

#include <QRect>

#include <algorithm>
#include <cmath>

// A data rectangle: the span of each axis.
struct ChartRange {
    double xMin;
    double xMax;
    double yMin;
    double yMax;

    friend bool operator==(const ChartRange &, const ChartRange &) = default;
};

// The smallest range that holds both.
inline ChartRange united(const ChartRange &a, const ChartRange &b) {
    return {std::min(a.xMin, b.xMin), std::max(a.xMax, b.xMax), std::min(a.yMin, b.yMin), std::max(a.yMax, b.yMax)};
}

// Maps data to the pixels of the plot area: xMin to its left column, xMax to its right column, yMin to its bottom
// row and yMax to its top row. Every point lands on the pixel nearest to it, and the mapping never reverses the
// order of two values, which the column-wise drawing of long series relies on.
class ChartTransform {
public:
    ChartTransform(const QRect &plot, const ChartRange &range);

    const QRect &plotRect() const { return m_plot; }
    const ChartRange &range() const { return m_range; }

    // Pixel column and row as whole numbers; far outside the plot they may exceed any integer type.
    double column(double x) const { return std::floor(m_plot.left() + (x - m_range.xMin) * m_xScale + 0.5); }
    double row(double y) const { return std::floor(m_plot.bottom() - (y - m_range.yMin) * m_yScale + 0.5); }

    // Data coordinates at a pixel position, for turning mouse gestures into ranges.
    double xAt(double column) const { return m_range.xMin + (column - m_plot.left()) / m_xScale; }
    double yAt(double row) const { return m_range.yMin + (m_plot.bottom() - row) / m_yScale; }

    // Pixels per data unit.
    double xScale() const { return m_xScale; }
    double yScale() const { return m_yScale; }

private:
    QRect m_plot;
    ChartRange m_range;
    double m_xScale;
    double m_yScale;
};
