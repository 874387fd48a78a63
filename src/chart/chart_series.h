#pragma once

#include "chart_transform.h"
#include "chunked_array.h"
#include "minmax_pyramid.h"

#include <QColor>
#include <QHash>
#include <QPoint>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QPainter;

// A list of points kept in the order they were appended (never sorted by x), drawn by a chart. The x and y of a
// point are finite numbers. Labels and colours are stored only for the points that have one.
class ChartSeries {
public:
    virtual ~ChartSeries() = default;
    ChartSeries(const ChartSeries &) = delete;
    ChartSeries &operator=(const ChartSeries &) = delete;

    // Removes every point and asks the chart for a repaint.
    void Clear();
    // Appends a point and asks the chart for a repaint; returns the point's index. An invalid colour means the
    // point has none of its own and is drawn in the series' colours.
    qsizetype Add(double x, double y, const QString &label = {}, const QColor &color = {});
    // The next point appended begins after a gap: a line series does not join it to the point before and marks the
    // gap instead. Nothing to mark on an empty series; Clear forgets every gap.
    void markGap();

    qsizetype count() const { return m_x.size(); }
    double x(qsizetype index) const { return m_x[index]; }
    double y(qsizetype index) const { return m_y.value(index); }
    QString label(qsizetype index) const { return m_labels.value(index); }
    QColor color(qsizetype index) const { return m_colors.value(index); }

    // The smallest and largest x and y; none while the series is empty.
    std::optional<ChartRange> bounds() const;

    // The indices of the points that begin after a gap, ascending.
    const std::vector<qsizetype> &gapStarts() const { return m_gapStarts; }

    // Draws the series; the painter is clipped to the plot area.
    virtual void draw(QPainter &painter, const ChartTransform &transform) const = 0;

    // Called whenever the points or the look of the series change; the chart that draws the series repaints then.
    using ChangeHandler = std::function<void()>;

protected:
    explicit ChartSeries(ChangeHandler changed) : m_changed(std::move(changed)) {}

    void requestRepaint() const { m_changed(); }

    // The points split into runs: maximal stretches of consecutive points in which x never decreases and no gap
    // begins.
    qsizetype runCount() const { return m_runStarts.size(); }
    qsizetype runBegin(qsizetype run) const { return m_runStarts[run]; }
    qsizetype runEnd(qsizetype run) const { return run + 1 < runCount() ? m_runStarts[run + 1] : count(); }
    // Extremes of y over points [begin, end), which must not be empty.
    MinMax yRange(qsizetype begin, qsizetype end) const { return m_y.range(begin, end); }

private:
    ChangeHandler m_changed;
    ChunkedArray<double> m_x;
    MinMaxPyramid m_y;
    ChunkedArray<qsizetype> m_runStarts;
    // Gaps come from rare events such as a lost device, so a plain vector holds them.
    std::vector<qsizetype> m_gapStarts;
    bool m_gapPending = false;
    ChartRange m_bounds{};
    QHash<qsizetype, QString> m_labels;
    QHash<qsizetype, QColor> m_colors;
};

// A polyline from each point to the next in stored order, in one colour, 1 pixel wide; a point's own colour does not
// change the line.
class LineSeries : public ChartSeries {
public:
    // Called instead of drawing a marker, once for each point in the plot area, with the point's pixel.
    using MarkerHandler =
        std::function<void(const LineSeries *series, QPainter *painter, qsizetype index, QPoint pixel)>;

    // Markers are not drawn while more points than this lie in the visible x range: they would bury the line, and
    // asking for each of millions of points would make a repaint grow with the series.
    static constexpr qsizetype maxMarkedPoints = 4096;

    explicit LineSeries(ChangeHandler changed) : ChartSeries(std::move(changed)) {}

    QColor lineColor() const { return m_lineColor; }
    void setLineColor(const QColor &color);

    bool markersVisible() const { return m_markersVisible; }
    void setMarkersVisible(bool visible);
    void setMarkerHandler(MarkerHandler handler) { m_markerHandler = std::move(handler); }

    // Costs O(width · log n + gaps) for a series whose x mostly increases, yet gives exactly the picture of every
    // point and every joining line at pixel resolution: see the implementation. A gap is a dashed vertical line
    // halfway between the points on either side, under the series' own line.
    void draw(QPainter &painter, const ChartTransform &transform) const override;

    static QColor gapColor() { return QColor(255, 128, 0); }

private:
    void drawGaps(QPainter &painter, const ChartTransform &transform) const;
    void drawMarkers(QPainter &painter, const ChartTransform &transform) const;

    QColor m_lineColor = Qt::black;
    bool m_markersVisible = false;
    MarkerHandler m_markerHandler;
};

// A bar from y = 0 to each point's y, 0.7 x units wide, filled in the point's colour or the series' fill colour.
class BarSeries : public ChartSeries {
public:
    explicit BarSeries(ChangeHandler changed) : ChartSeries(std::move(changed)) {}

    QColor fillColor() const { return m_fillColor; }
    void setFillColor(const QColor &color);

    void draw(QPainter &painter, const ChartTransform &transform) const override;

private:
    QColor m_fillColor = Qt::red;
};
