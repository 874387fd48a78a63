#pragma once

#include "chart_transform.h"
#include "chunked_array.h"
#include "minmax_pyramid.h"
#include "shared_points.h"
#include "x_axis.h"

#include <QColor>
#include <QHash>
#include <QPoint>
#include <QString>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPainter;

// A list of points kept in the order they were appended (never sorted by x), drawn by a chart. The x and y of a
// point are finite numbers. Labels and colours are stored only for the points that have one.
//
// A point is either a copy of the numbers given (Add) or a reference to a stored sample of a recording (AddStored),
// whose distance is its y: the points of a long recording then cost next to nothing beyond the samples themselves.
// Either way a point reads back exactly as it was added.
//
// On the device-time axis only the stored points are shown, each at the elapsed device time of its sample: a copied
// point has no device time.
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
    // Appends the point (x, distance of sample `sample` of `block`) as a reference to the sample, which must be
    // published, and asks the chart for a repaint; returns the point's index. x is a whole number, as a sample's x is.
    qsizetype AddStored(double x, const std::shared_ptr<const SampleBlock> &block, qint32 sample);
    // Appends samples first..first+count-1 of `block` the same way, at x = firstX, firstX + 1, ..., with one request
    // for a repaint: a recording read from a file.
    void AddStored(double firstX, const std::shared_ptr<const SampleBlock> &block, qint32 first, qint32 count);
    // The next point appended begins after a gap: a line series does not join it to the point before and marks the
    // gap instead. Nothing to mark on an empty series; Clear forgets every gap.
    void markGap();

    qsizetype count() const { return m_count; }
    // The points kept as copies: the rest refer to stored samples.
    qsizetype copiedCount() const { return m_ownX.size(); }
    double x(qsizetype index) const {
        const Stretch &s = m_stretches[stretchAt(index)];
        return s.shared ? s.shared->x(index - s.begin) : m_ownX[s.ownBegin + index - s.begin];
    }
    double y(qsizetype index) const {
        const Stretch &s = m_stretches[stretchAt(index)];
        return s.shared ? s.shared->y(index - s.begin) : m_ownY.value(s.ownBegin + index - s.begin);
    }
    QString label(qsizetype index) const { return m_labels.value(index); }
    QColor color(qsizetype index) const { return m_colors.value(index); }

    // The recording and sample a point refers to; none for a copied point.
    struct StoredSample {
        const SampleBlock *block;
        qint32 sample;
    };
    std::optional<StoredSample> storedSample(qsizetype index) const {
        const Stretch &s = m_stretches[stretchAt(index)];
        if (!s.shared)
            return std::nullopt;
        return StoredSample{s.shared->block(), s.shared->sample(index - s.begin)};
    }
    // A point's x on an axis; on the device-time axis the point must be a stored one.
    double xOn(XAxis axis, qsizetype index) const {
        if (axis == XAxis::SampleNumber)
            return x(index);
        const Stretch &s = m_stretches[stretchAt(index)];
        return s.shared->deviceSeconds(index - s.begin);
    }

    // The smallest and largest x and y of the points an axis shows; none while it shows none.
    std::optional<ChartRange> bounds(XAxis axis = XAxis::SampleNumber) const;

    // The stored point whose x on the axis lies nearest to `x`, the first of equally near ones; none without stored
    // points. O(log n) for each stretch of stored points, of which a recording makes one.
    std::optional<qsizetype> nearestStored(double x, XAxis axis) const;

    // The first and last stored point whose x on the axis lies in [xMin, xMax]; none when no stored point does.
    // O(log n) for each stretch of stored points.
    std::optional<std::pair<qsizetype, qsizetype>> storedWithin(double xMin, double xMax, XAxis axis) const;

    // How often the series was cleared: an index kept from before a Clear names another point, or none.
    quint64 clearCount() const { return m_clearCount; }

    // The indices of the points that begin after a gap, ascending.
    const std::vector<qsizetype> &gapStarts() const { return m_gapStarts; }

    // Draws the series with x on the given axis; the painter is clipped to the plot area.
    virtual void draw(QPainter &painter, const ChartTransform &transform, XAxis axis) const = 0;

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
    // Calls visit(begin, end, joined) for the runs of the points an axis shows, in order, where x on that axis never
    // decreases; `joined` tells whether a line leads from the run before. On the sample-number axis these are the runs
    // above; on the device-time axis the stretches of stored points, split where a gap begins.
    void forEachRun(XAxis axis, const std::function<void(qsizetype, qsizetype, bool)> &visit) const;
    // Extremes of y over points [begin, end), which must not be empty.
    MinMax yRange(qsizetype begin, qsizetype end) const;

private:
    // Consecutive points kept the same way: from the shared block, or among the series' own points from ownBegin on.
    struct Stretch {
        qsizetype begin;
        std::unique_ptr<SharedPoints> shared;
        qsizetype ownBegin = 0;
    };

    // The position of the stretch that holds point `index`; nearly every look-up is for the last one.
    std::size_t stretchAt(qsizetype index) const {
        if (index >= m_stretches.back().begin)
            return m_stretches.size() - 1;
        const auto after = std::upper_bound(m_stretches.begin(), m_stretches.end(), index,
                                            [](qsizetype i, const Stretch &s) { return i < s.begin; });
        return std::size_t(after - m_stretches.begin()) - 1;
    }
    // The bookkeeping of a point about to be appended at index count(): its run, a pending gap, the bounds.
    void notePoint(double x, double y);
    void storeCopy(double x, double y);
    void storeReference(double x, const std::shared_ptr<const SampleBlock> &block, qint32 sample);

    ChangeHandler m_changed;
    quint64 m_clearCount = 0;
    qsizetype m_count = 0;
    std::vector<Stretch> m_stretches;
    ChunkedArray<double> m_ownX;
    MinMaxPyramid m_ownY;
    double m_lastX = 0;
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
    void draw(QPainter &painter, const ChartTransform &transform, XAxis axis) const override;

    static QColor gapColor() { return QColor(255, 128, 0); }

private:
    void drawGaps(QPainter &painter, const ChartTransform &transform, XAxis axis) const;
    void drawMarkers(QPainter &painter, const ChartTransform &transform, XAxis axis) const;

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

    void draw(QPainter &painter, const ChartTransform &transform, XAxis axis) const override;

private:
    QColor m_fillColor = Qt::red;
};
