#include "chart_series.h"

#include "hairlines.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// First index in [begin, end) for which `holds` is false, or end; `holds` must be true up to some index and false
// from there on.
template <typename Predicate> qsizetype partitionPoint(qsizetype begin, qsizetype end, Predicate holds) {
    while (begin < end) {
        const qsizetype middle = begin + (end - begin) / 2;
        if (holds(middle))
            begin = middle + 1;
        else
            end = middle;
    }
    return begin;
}

// The same, searched outward from `guess`, with `holds` known to be true before `begin`: O(log d) for a guess d points
// off. A good guess saves most of the look-ups of a plain bisection, which matters where each one reads memory far
// from the last, as the device times of a long recording are.
template <typename Predicate>
qsizetype partitionPointNear(qsizetype begin, qsizetype end, qsizetype guess, Predicate holds) {
    guess = std::clamp(guess, begin, end);
    qsizetype step = 1;
    if (guess < end && holds(guess)) {
        while (guess + step < end && holds(guess + step)) {
            guess += step;
            step *= 2;
        }
        return partitionPoint(guess + 1, std::min(guess + step, end), holds);
    }
    while (guess - step >= begin && !holds(guess - step)) {
        guess -= step;
        step *= 2;
    }
    return partitionPoint(std::max(begin, guess - step + 1), guess, holds);
}

// Where among points [begin, end), whose x runs evenly from firstX to lastX, the x `at` would lie.
qsizetype interpolatedIndex(qsizetype begin, qsizetype end, double firstX, double lastX, double at) {
    const double share = (at - firstX) / (lastX - firstX);
    if (!(share > 0))
        return begin;
    if (!(share < 1))
        return end;
    return begin + qsizetype(share * double(end - 1 - begin));
}

QPen cosmeticPen(const QColor &color) {
    QPen pen(color, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    pen.setCosmetic(true);
    return pen;
}

// The lines and column spans of one repaint of a line series, drawn in one call each.
class PixelLines {
public:
    explicit PixelLines(const QRect &plot) : m_plot(plot) {}

    // A line between two pixel positions. Positions far outside the plot are first clipped to a box a million
    // pixels around it, which keeps them in integer range while moving the line inside the plot by far less than a
    // pixel.
    void addLine(QPointF from, QPointF to) {
        if (!std::isfinite(from.x()) || !std::isfinite(from.y()) || !std::isfinite(to.x()) || !std::isfinite(to.y()))
            return;
        if (!(inBox(from) && inBox(to)) && !clipToBox(from, to))
            return;
        m_lines.emplace_back(qRound(from.x()), qRound(from.y()), qRound(to.x()), qRound(to.y()));
    }

    // Every pixel of a column between two rows; rows beyond the plot are cut back to just outside it.
    void addSpan(double column, double top, double bottom) {
        const double above = m_plot.top() - 1.0;
        const double below = m_plot.bottom() + 1.0;
        const int x = int(column);
        const int y1 = int(std::clamp(top, above, below));
        const int y2 = int(std::clamp(bottom, above, below));
        m_spans.emplace_back(QPoint(x, y1), QPoint(x, y2));
    }

    void draw(QPainter &painter, const QColor &color) const {
        painter.setPen(cosmeticPen(color));
        painter.drawLines(m_lines.data(), int(m_lines.size()));
        drawHairlines(painter, m_spans, color);
    }

private:
    static constexpr double margin = 1e6;

    bool inBox(QPointF p) const {
        return p.x() >= m_plot.left() - margin && p.x() <= m_plot.right() + margin && p.y() >= m_plot.top() - margin &&
               p.y() <= m_plot.bottom() + margin;
    }

    // Liang-Barsky; false when nothing of the line is inside the box.
    bool clipToBox(QPointF &from, QPointF &to) const {
        const double dx = to.x() - from.x();
        const double dy = to.y() - from.y();
        const double p[4] = {-dx, dx, -dy, dy};
        const double q[4] = {from.x() - (m_plot.left() - margin), (m_plot.right() + margin) - from.x(),
                             from.y() - (m_plot.top() - margin), (m_plot.bottom() + margin) - from.y()};
        double enter = 0;
        double leave = 1;
        for (int i = 0; i < 4; ++i) {
            if (p[i] == 0) {
                if (q[i] < 0)
                    return false;
                continue;
            }
            const double t = q[i] / p[i];
            if (p[i] < 0)
                enter = std::max(enter, t);
            else
                leave = std::min(leave, t);
        }
        if (!(enter <= leave))
            return false;
        const QPointF start = from;
        from = start + QPointF(dx, dy) * enter;
        to = start + QPointF(dx, dy) * leave;
        return true;
    }

    QRect m_plot;
    std::vector<QLine> m_lines;
    std::vector<QRect> m_spans;
};

} // namespace

void ChartSeries::Clear() {
    ++m_clearCount;
    m_count = 0;
    m_stretches.clear();
    m_ownX.clear();
    m_ownY.clear();
    m_runStarts.clear();
    m_gapStarts.clear();
    m_gapPending = false;
    m_labels.clear();
    m_colors.clear();
    requestRepaint();
}

qsizetype ChartSeries::Add(double x, double y, const QString &label, const QColor &color) {
    const qsizetype index = count();
    notePoint(x, y);
    storeCopy(x, y);
    if (!label.isEmpty())
        m_labels.insert(index, label);
    if (color.isValid())
        m_colors.insert(index, color);
    requestRepaint();
    return index;
}

qsizetype ChartSeries::AddStored(double x, const std::shared_ptr<const SampleBlock> &block, qint32 sample) {
    const qsizetype index = count();
    notePoint(x, block->distances(sample, 1)[0]);
    storeReference(x, block, sample);
    requestRepaint();
    return index;
}

void ChartSeries::AddStored(double firstX, const std::shared_ptr<const SampleBlock> &block, qint32 first,
                            qint32 count) {
    if (count <= 0)
        return;
    // The points lie one apart in x, so they extend one run and one stretch; only the first can begin a run or a gap.
    const std::span<const qint32> distances = block->distances(first, count);
    notePoint(firstX, distances[0]);
    storeReference(firstX, block, first);
    const auto [lowest, highest] = std::minmax_element(distances.begin(), distances.end());
    m_bounds = {m_bounds.xMin, std::max(m_bounds.xMax, firstX + count - 1), std::min(m_bounds.yMin, double(*lowest)),
                std::max(m_bounds.yMax, double(*highest))};
    m_lastX = firstX + count - 1;
    m_stretches.back().shared->extend(count - 1);
    m_count += count - 1;
    requestRepaint();
}

void ChartSeries::notePoint(double x, double y) {
    const qsizetype index = count();
    if (index == 0) {
        m_runStarts.append(0);
        m_bounds = {x, x, y, y};
    } else {
        if (x < m_lastX || m_gapPending)
            m_runStarts.append(index);
        if (m_gapPending)
            m_gapStarts.push_back(index);
        m_gapPending = false;
        m_bounds = {std::min(m_bounds.xMin, x), std::max(m_bounds.xMax, x), std::min(m_bounds.yMin, y),
                    std::max(m_bounds.yMax, y)};
    }
    m_lastX = x;
}

void ChartSeries::storeCopy(double x, double y) {
    if (m_stretches.empty() || m_stretches.back().shared)
        m_stretches.push_back({m_count, nullptr, m_ownX.size()});
    m_ownX.append(x);
    m_ownY.append(y);
    ++m_count;
}

void ChartSeries::storeReference(double x, const std::shared_ptr<const SampleBlock> &block, qint32 sample) {
    SharedPoints *last = m_stretches.empty() ? nullptr : m_stretches.back().shared.get();
    // The samples of a recording arrive one after the other at x one apart, so nearly every one extends the last
    // stretch.
    if (!last || last->block() != block.get() || last->nextSample() != sample || last->nextX() != x) {
        m_stretches.push_back({m_count, std::make_unique<SharedPoints>(block, sample, x)});
        last = m_stretches.back().shared.get();
    }
    last->extend();
    ++m_count;
}

void ChartSeries::markGap() {
    m_gapPending = count() > 0;
}

MinMax ChartSeries::yRange(qsizetype begin, qsizetype end) const {
    MinMax extremes{std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest()};
    for (std::size_t k = stretchAt(begin); k < m_stretches.size() && m_stretches[k].begin < end; ++k) {
        const Stretch &s = m_stretches[k];
        const qsizetype stretchEnd = k + 1 < m_stretches.size() ? m_stretches[k + 1].begin : m_count;
        const qsizetype first = std::max(begin, s.begin) - s.begin;
        const qsizetype last = std::min(end, stretchEnd) - s.begin;
        const MinMax part =
            s.shared ? s.shared->yRange(first, last) : m_ownY.range(s.ownBegin + first, s.ownBegin + last);
        extremes.widen(part.min, part.max);
    }
    return extremes;
}

std::optional<ChartRange> ChartSeries::bounds(XAxis axis) const {
    if (axis == XAxis::SampleNumber) {
        if (count() == 0)
            return std::nullopt;
        return m_bounds;
    }
    std::optional<ChartRange> all;
    for (const Stretch &s : m_stretches) {
        if (!s.shared)
            continue;
        const SharedPoints &points = *s.shared;
        const MinMax ys = points.yRange(0, points.count());
        const ChartRange stretch{points.deviceSeconds(0), points.deviceSeconds(points.count() - 1), ys.min, ys.max};
        all = all ? united(*all, stretch) : stretch;
    }
    return all;
}

std::optional<qsizetype> ChartSeries::nearestStored(double x, XAxis axis) const {
    std::optional<qsizetype> nearest;
    double nearestDistance = std::numeric_limits<double>::infinity();
    for (const Stretch &s : m_stretches) {
        if (!s.shared)
            continue;
        const SharedPoints &points = *s.shared;
        const auto xAt = [&](qsizetype j) {
            return axis == XAxis::SampleNumber ? points.x(j) : points.deviceSeconds(j);
        };
        const qsizetype last = points.count() - 1;
        const qsizetype after =
            partitionPointNear(0, points.count(), interpolatedIndex(0, last + 1, xAt(0), xAt(last), x),
                               [&](qsizetype j) { return xAt(j) < x; });
        for (const qsizetype j : {after - 1, after}) {
            if (j < 0 || j >= points.count())
                continue;
            const double distance = std::abs(xAt(j) - x);
            if (distance < nearestDistance) {
                nearestDistance = distance;
                nearest = s.begin + j;
            }
        }
    }
    return nearest;
}

std::optional<std::pair<qsizetype, qsizetype>> ChartSeries::storedWithin(double xMin, double xMax, XAxis axis) const {
    std::optional<std::pair<qsizetype, qsizetype>> within;
    for (const Stretch &s : m_stretches) {
        if (!s.shared)
            continue;
        const SharedPoints &points = *s.shared;
        const auto xAt = [&](qsizetype j) {
            return axis == XAxis::SampleNumber ? points.x(j) : points.deviceSeconds(j);
        };
        const qsizetype first = partitionPoint(0, points.count(), [&](qsizetype j) { return xAt(j) < xMin; });
        const qsizetype end = partitionPoint(first, points.count(), [&](qsizetype j) { return xAt(j) <= xMax; });
        if (first == end)
            continue;
        if (!within)
            within = std::pair{s.begin + first, s.begin + end - 1};
        else
            within->second = s.begin + end - 1;
    }
    return within;
}

void ChartSeries::forEachRun(XAxis axis, const std::function<void(qsizetype, qsizetype, bool)> &visit) const {
    auto nextGap = m_gapStarts.begin();
    const auto gapBeginsAt = [&](qsizetype index) {
        nextGap = std::lower_bound(nextGap, m_gapStarts.end(), index);
        return nextGap != m_gapStarts.end() && *nextGap == index;
    };
    if (axis == XAxis::SampleNumber) {
        for (qsizetype run = 0; run < runCount(); ++run)
            visit(runBegin(run), runEnd(run), run > 0 && !gapBeginsAt(runBegin(run)));
        return;
    }
    qsizetype previousEnd = -1;
    for (const Stretch &s : m_stretches) {
        if (!s.shared)
            continue;
        const qsizetype end = s.begin + s.shared->count();
        for (qsizetype begin = s.begin; begin < end;) {
            const bool joined = begin == previousEnd && !gapBeginsAt(begin);
            const auto nextGapAfter = std::upper_bound(m_gapStarts.begin(), m_gapStarts.end(), begin);
            const qsizetype runEnd = nextGapAfter != m_gapStarts.end() ? std::min(*nextGapAfter, end) : end;
            visit(begin, runEnd, joined);
            previousEnd = runEnd;
            begin = runEnd;
        }
    }
}

void LineSeries::setLineColor(const QColor &color) {
    m_lineColor = color;
    requestRepaint();
}

void LineSeries::setMarkersVisible(bool visible) {
    m_markersVisible = visible;
    requestRepaint();
}

// Points are grouped per pixel column. Inside a run (x never decreasing) the points of one column are consecutive,
// and the lines joining them are vertical in that column, so together they light exactly the pixels between the
// column's lowest and highest point: one span, whose ends the min/max pyramid gives in O(log n). The lines between
// columns, from the last point of one group to the first of the next, are drawn as they are. That is the picture of
// every point and every joining line at pixel resolution, at O(log n) per column of a dense run and O(1) per point
// of a sparse one. Points left or right of the plot are grouped into one column beyond each edge, which is never
// drawn itself but still joins its neighbours. A gap begins a run that is not joined to the one before.
void LineSeries::draw(QPainter &painter, const ChartTransform &transform, XAxis axis) const {
    if (count() == 0)
        return;
    const QRect &plot = transform.plotRect();
    const double beforeLeft = plot.left() - 1.0;
    const double afterRight = plot.right() + 1.0;
    const auto columnOf = [&](qsizetype i) {
        return std::clamp(transform.column(xOn(axis, i)), beforeLeft, afterRight);
    };
    const auto pixelOf = [&](qsizetype i) { return QPointF(transform.column(xOn(axis, i)), transform.row(y(i))); };

    PixelLines pixels(plot);
    QPointF previousEnd;
    forEachRun(axis, [&](qsizetype runBegin, qsizetype end, bool joined) {
        bool joinPrevious = joined;
        const double firstX = xOn(axis, runBegin);
        const double lastX = xOn(axis, end - 1);
        for (qsizetype begin = runBegin; begin < end;) {
            const double column = columnOf(begin);
            const auto inColumn = [&](qsizetype i) { return columnOf(i) <= column; };
            // The group ends about where the run, if evenly spread, would cross into the next column.
            const qsizetype guess = column >= afterRight
                                        ? end
                                        : interpolatedIndex(runBegin, end, firstX, lastX, transform.xAt(column + 0.5));
            const qsizetype groupEnd = partitionPointNear(begin + 1, end, guess, inColumn);

            if (joinPrevious)
                pixels.addLine(previousEnd, pixelOf(begin));
            if (column > beforeLeft && column < afterRight) {
                const MinMax ys = yRange(begin, groupEnd);
                pixels.addSpan(column, transform.row(ys.max), transform.row(ys.min));
            }
            previousEnd = pixelOf(groupEnd - 1);
            joinPrevious = true;
            begin = groupEnd;
        }
    });
    drawGaps(painter, transform, axis);
    pixels.draw(painter, m_lineColor);
    drawMarkers(painter, transform, axis);
}

void LineSeries::drawGaps(QPainter &painter, const ChartTransform &transform, XAxis axis) const {
    if (gapStarts().empty())
        return;
    const QRect &plot = transform.plotRect();
    QPen pen = cosmeticPen(gapColor());
    pen.setStyle(Qt::DashLine);
    painter.setPen(pen);
    for (const qsizetype first : gapStarts()) {
        if (axis == XAxis::DeviceTime && !(storedSample(first - 1) && storedSample(first)))
            continue;
        const double column = transform.column((xOn(axis, first - 1) + xOn(axis, first)) / 2);
        if (column >= plot.left() && column <= plot.right())
            painter.drawLine(int(column), plot.top(), int(column), plot.bottom());
    }
}

void LineSeries::drawMarkers(QPainter &painter, const ChartTransform &transform, XAxis axis) const {
    if (!m_markersVisible || !m_markerHandler)
        return;
    const ChartRange &view = transform.range();
    std::vector<std::pair<qsizetype, qsizetype>> visible;
    qsizetype total = 0;
    forEachRun(axis, [&](qsizetype begin, qsizetype end, bool) {
        if (total > maxMarkedPoints)
            return;
        const qsizetype first = partitionPoint(begin, end, [&](qsizetype i) { return xOn(axis, i) < view.xMin; });
        const qsizetype last = partitionPoint(first, end, [&](qsizetype i) { return xOn(axis, i) <= view.xMax; });
        total += last - first;
        if (first < last)
            visible.emplace_back(first, last);
    });
    if (total > maxMarkedPoints)
        return;
    for (const auto &[first, last] : visible) {
        for (qsizetype i = first; i < last; ++i) {
            if (y(i) >= view.yMin && y(i) <= view.yMax)
                m_markerHandler(this, &painter, i,
                                QPoint(int(transform.column(xOn(axis, i))), int(transform.row(y(i)))));
        }
    }
}

void BarSeries::setFillColor(const QColor &color) {
    m_fillColor = color;
    requestRepaint();
}

void BarSeries::draw(QPainter &painter, const ChartTransform &transform, XAxis axis) const {
    const QRect &plot = transform.plotRect();
    const ChartRange &view = transform.range();
    const auto clampColumn = [&](double c) { return int(std::clamp(c, plot.left() - 1.0, plot.right() + 1.0)); };
    const auto clampRow = [&](double r) { return int(std::clamp(r, plot.top() - 1.0, plot.bottom() + 1.0)); };
    constexpr double halfWidth = 0.35;
    const int baseline = clampRow(transform.row(std::clamp(0.0, view.yMin, view.yMax)));
    for (qsizetype i = 0; i < count(); ++i) {
        if (axis == XAxis::DeviceTime && !storedSample(i))
            continue;
        const double middle = xOn(axis, i);
        const int left = clampColumn(transform.column(middle - halfWidth));
        const int right = clampColumn(transform.column(middle + halfWidth));
        const int top = clampRow(transform.row(y(i)));
        const QColor own = color(i);
        painter.fillRect(QRect(QPoint(left, std::min(top, baseline)), QPoint(right, std::max(top, baseline))),
                         own.isValid() ? own : m_fillColor);
    }
}
