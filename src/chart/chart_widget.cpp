#include "chart_widget.h"

#include "cursor_readout.h"
#include "hairlines.h"

#include <QActionGroup>
#include <QElapsedTimer>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int tickLength = 4;
constexpr int rightMargin = 12;
constexpr int pixelsPerXTick = 100;
constexpr int pixelsPerYTick = 40;
// A drag smaller than this in either direction is taken as a click: not a rectangle to zoom into, nor a pan.
constexpr int minZoomPixels = 3;
// At most 20 repaints a second for new data: a line that grows smoothly to the eye, while each repaint also costs the
// window system a round trip and a copy of the whole chart, beyond the paint itself.
constexpr int dataRepaintMs = 50;
// A repaint for new data also waits a hundred times as long as the recent paints took, so new data never take more
// than about 1 % of the thread's time: a chart of millions of points paints more slowly and then more rarely, and the
// recording's cost per tick does not grow with it. It still shows new data at least once a second.
constexpr qint64 dataRepaintPerPaint = 100;
constexpr qint64 longestDataRepaintMs = 1000;

// Space between two tick labels of the bottom axis.
constexpr int xLabelGap = 12;
// x counts samples, or the device's milliseconds: a view narrower than a few of them shows nothing more, only longer
// lines and longer labels.
double smallestXSpan(XAxis axis) {
    return axis == XAxis::SampleNumber ? 4 : 0.004;
}
// Tick labels write at most 12 decimals, and large values with 12 significant digits: a y span of a billionth, or of
// a billionth of the values' size, still gets ticks whose labels differ.
constexpr double smallestYSpan = 1e-9;
constexpr double smallestRelativeYSpan = 1e-9;

// [min, max] widened about its middle to at least `smallest`.
void widenTo(double &min, double &max, double smallest) {
    if (max - min >= smallest)
        return;
    const double middle = min + (max - min) / 2;
    min = middle - smallest / 2;
    max = middle + smallest / 2;
}

// The widest label of a set of ticks, in pixels.
template <typename Text> int widestLabel(const AxisTicks &ticks, TickLabelCache &labels, const QFont &font, Text text) {
    int widest = 0;
    for (double value : ticks.values)
        widest = std::max(widest, labels.label(text(value), font).advance);
    return widest;
}

// The radius of the ring round the sample the readout names.
constexpr int cursorRadius = 4;

} // namespace

ChartWidget::ChartWidget(QWidget *parent)
    : QWidget(parent), m_axisMenu(new QMenu(this)), m_sampleNumberAxis(new QAction(m_axisMenu)),
      m_deviceTimeAxis(new QAction(m_axisMenu)), m_readout(new CursorReadout(this)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    m_dataRepaint.setSingleShot(true);
    connect(&m_dataRepaint, &QTimer::timeout, this, [this] {
        followPointer();
        emit repaintingForNewData();
        update();
    });

    m_axisMenu->setObjectName(QStringLiteral("XAxisMenu"));
    m_sampleNumberAxis->setObjectName(QStringLiteral("SampleNumberAxis"));
    m_sampleNumberAxis->setText(QStringLiteral("x axis: &sample number"));
    m_deviceTimeAxis->setObjectName(QStringLiteral("DeviceTimeAxis"));
    m_deviceTimeAxis->setText(QStringLiteral("x axis: &device time since the first sample"));
    auto *choice = new QActionGroup(m_axisMenu);
    for (QAction *action : {m_sampleNumberAxis, m_deviceTimeAxis}) {
        action->setCheckable(true);
        choice->addAction(action);
        m_axisMenu->addAction(action);
    }
    m_sampleNumberAxis->setChecked(true);
    connect(m_sampleNumberAxis, &QAction::triggered, this, [this] { setXAxis(XAxis::SampleNumber); });
    connect(m_deviceTimeAxis, &QAction::triggered, this, [this] { setXAxis(XAxis::DeviceTime); });
}

ChartWidget::~ChartWidget() = default;

LineSeries *ChartWidget::addLineSeries() {
    auto series = std::make_unique<LineSeries>([this] { dataChanged(); });
    LineSeries *result = series.get();
    m_series.push_back(std::move(series));
    update();
    return result;
}

BarSeries *ChartWidget::addBarSeries() {
    auto series = std::make_unique<BarSeries>([this] { dataChanged(); });
    BarSeries *result = series.get();
    m_series.push_back(std::move(series));
    update();
    return result;
}

ChartRange ChartWidget::fullRange() const {
    std::optional<ChartRange> all;
    for (const auto &series : m_series) {
        const std::optional<ChartRange> b = series->bounds(m_xAxis);
        if (b)
            all = all ? united(*all, *b) : *b;
    }
    if (!all)
        return {-1, 1, -1, 1};
    if (all->xMin == all->xMax) {
        all->xMin -= 1;
        all->xMax += 1;
    }
    if (all->yMin == all->yMax) {
        all->yMin -= 1;
        all->yMax += 1;
    }
    return *all;
}

ChartRange ChartWidget::viewRange() const {
    return m_view ? *m_view : fullRange();
}

void ChartWidget::dataChanged() {
    if (m_dataRepaint.isActive())
        return;
    const qint64 waitMs = m_paintNs * dataRepaintPerPaint / 1'000'000;
    m_dataRepaint.start(int(std::clamp<qint64>(waitMs, dataRepaintMs, longestDataRepaintMs)));
}

void ChartWidget::resetZoom() {
    m_view.reset();
    followPointer();
    update();
}

void ChartWidget::setXAxis(XAxis axis) {
    if (axis == m_xAxis)
        return;
    // Each end of the view goes to where the stored point nearest to it lies on the other axis.
    const auto convert = [&](double x) -> std::optional<double> {
        for (const auto &series : m_series) {
            if (const std::optional<qsizetype> nearest = series->nearestStored(x, m_xAxis))
                return series->xOn(axis, *nearest);
        }
        return std::nullopt;
    };
    if (m_view) {
        const std::optional<double> xMin = convert(m_view->xMin);
        const std::optional<double> xMax = convert(m_view->xMax);
        if (xMin && xMax) {
            m_view->xMin = *xMin;
            m_view->xMax = *xMax;
            widenTo(m_view->xMin, m_view->xMax, smallestXSpan(axis));
        } else {
            m_view.reset();
        }
    }
    m_xAxis = axis;
    (axis == XAxis::SampleNumber ? m_sampleNumberAxis : m_deviceTimeAxis)->setChecked(true);
    followPointer();
    update();
}

void ChartWidget::setTopMargin(int pixels) {
    m_topMargin = pixels;
    update();
}

ChartTransform ChartWidget::transform() const {
    return layout().transform;
}

AxisTicks ChartWidget::xTicks() const {
    return layout().xTicks;
}

QString ChartWidget::xTickLabel(double value, const AxisTicks &ticks) const {
    return m_xAxis == XAxis::SampleNumber ? tickLabel(value, ticks.step) : timeTickLabel(value, ticks);
}

// The plot area is what is left after the tick labels: their widest text on the left, one line below.
ChartWidget::Layout ChartWidget::layout() const {
    const QFontMetrics metrics = fontMetrics();
    const ChartRange view = viewRange();
    const int top = std::max(metrics.height() / 2 + 1, m_topMargin);
    const int bottom = 1 + tickLength + metrics.height();
    const int plotHeight = std::max(0, height() - top - bottom);
    AxisTicks yTicks = niceTicks(view.yMin, view.yMax, std::max(2, plotHeight / pixelsPerYTick));
    const int left = 4 +
                     widestLabel(yTicks, m_tickLabels, font(), [&](double v) { return tickLabel(v, yTicks.step); }) +
                     2 + tickLength + 1;
    const QRect plot(left, top, std::max(0, width() - left - rightMargin), plotHeight);
    ChartTransform transform(plot, view);
    // Fewer ticks while their labels would run into each other.
    AxisTicks xTicks;
    for (int wanted = std::max(2, plot.width() / pixelsPerXTick); wanted >= 1; --wanted) {
        xTicks = m_xAxis == XAxis::SampleNumber ? niceTicks(view.xMin, view.xMax, wanted)
                                                : timeTicks(view.xMin, view.xMax, wanted);
        const int widest = widestLabel(xTicks, m_tickLabels, font(), [&](double v) { return xTickLabel(v, xTicks); });
        if (xTicks.step * transform.xScale() - 1 >= widest + xLabelGap)
            break;
    }
    return {transform, std::move(xTicks), std::move(yTicks)};
}

void ChartWidget::paintEvent(QPaintEvent *event) {
    QElapsedTimer paintTime;
    paintTime.start();
    paint(event->region());
    // Averaged over the last few paints: one that was cut short by a warm cache or stretched by another program
    // taking the processor says little about the next.
    m_paintNs = (3 * m_paintNs + paintTime.nsecsElapsed()) / 4;
}

void ChartWidget::paint(const QRegion &region) {
    QPainter painter(this);
    const Layout current = layout();
    const QRect &plot = current.transform.plotRect();
    if (plot.width() < 2 || plot.height() < 2) {
        painter.fillRect(rect(), palette().window());
        return;
    }
    // Each pixel filled once: the plot white, the rest in the window's colour.
    for (const QRect &margin : QRegion(rect()).subtracted(plot))
        painter.fillRect(margin, palette().window());
    painter.fillRect(plot, Qt::white);
    drawAxes(painter, current);
    // A change beside the plot, such as a line its owner lays over the chart's edge, leaves the series as they are.
    if (region.intersects(plot) && std::isfinite(current.transform.xScale()) &&
        std::isfinite(current.transform.yScale())) {
        painter.save();
        painter.setClipRect(plot);
        for (const auto &series : m_series)
            series->draw(painter, current.transform, m_xAxis);
        drawCursor(painter, current.transform);
        painter.restore();
    }
    if (m_drag == Drag::Zoom) {
        painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(
            QPoint(std::min(m_dragOrigin.x(), m_dragPosition.x()), std::min(m_dragOrigin.y(), m_dragPosition.y())),
            QPoint(std::max(m_dragOrigin.x(), m_dragPosition.x()), std::max(m_dragOrigin.y(), m_dragPosition.y()))));
    }
}

// Grid lines at the ticks, tick marks outside the frame, and the labels on the widget's background.
void ChartWidget::drawAxes(QPainter &painter, const Layout &layout) const {
    const ChartTransform &t = layout.transform;
    const QRect &plot = t.plotRect();
    const QFontMetrics metrics = fontMetrics();
    const QColor gridColor(220, 220, 220);
    const QColor axisColor = palette().windowText().color();
    painter.setPen(axisColor);

    // A plot too narrow for even two labels shows only those that keep clear of the one before.
    int labelsEnd = std::numeric_limits<int>::min();
    for (double value : layout.xTicks.values) {
        const int x = int(t.column(value));
        if (x < plot.left() || x > plot.right())
            continue;
        drawHairline(painter, QRect(x, plot.top(), 1, plot.height()), gridColor);
        drawHairline(painter, QRect(x, plot.bottom() + 2, 1, tickLength), axisColor);
        const TickLabelCache::Label &label = m_tickLabels.label(xTickLabel(value, layout.xTicks), font());
        const int textLeft = std::clamp(x - label.advance / 2, 0, std::max(0, width() - label.advance));
        if (textLeft < labelsEnd)
            continue;
        painter.drawStaticText(textLeft, plot.bottom() + 2 + tickLength, label.text);
        labelsEnd = textLeft + label.advance + xLabelGap;
    }
    for (double value : layout.yTicks.values) {
        const int y = int(t.row(value));
        if (y < plot.top() || y > plot.bottom())
            continue;
        drawHairline(painter, QRect(plot.left(), y, plot.width(), 1), gridColor);
        drawHairline(painter, QRect(plot.left() - 1 - tickLength, y, tickLength, 1), axisColor);
        const TickLabelCache::Label &label = m_tickLabels.label(tickLabel(value, layout.yTicks.step), font());
        painter.drawStaticText(plot.left() - 3 - tickLength - label.advance,
                               y + (metrics.ascent() - metrics.descent()) / 2 - metrics.ascent(), label.text);
    }
    // The frame lies just outside the plot.
    const QRect frame = plot.adjusted(-1, -1, 1, 1);
    const QRect sides[] = {
        QRect(frame.left(), frame.top(), frame.width(), 1), QRect(frame.left(), frame.bottom(), frame.width(), 1),
        QRect(frame.left(), frame.top(), 1, frame.height()), QRect(frame.right(), frame.top(), 1, frame.height())};
    drawHairlines(painter, sides, axisColor);
}

void ChartWidget::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton) {
        m_drag = Drag::Zoom;
    } else if (event->button() == Qt::RightButton) {
        const ChartTransform t = transform();
        m_drag = Drag::Pan;
        m_panMoved = false;
        m_panOrigin = t.range();
        m_panXScale = t.xScale();
        m_panYScale = t.yScale();
    } else {
        event->ignore();
        return;
    }
    m_dragOrigin = m_dragPosition = event->position().toPoint();
    followPointer();
}

void ChartWidget::mouseMoveEvent(QMouseEvent *event) {
    m_dragPosition = event->position().toPoint();
    m_pointer = m_dragPosition;
    if (m_drag == Drag::Zoom) {
        update();
    } else if (m_drag == Drag::Pan) {
        const QPoint moved = m_dragPosition - m_dragOrigin;
        m_panMoved = m_panMoved || std::max(std::abs(moved.x()), std::abs(moved.y())) >= minZoomPixels;
        if (m_panMoved)
            pan(m_dragPosition);
    } else {
        followPointer();
    }
}

void ChartWidget::mouseReleaseEvent(QMouseEvent *event) {
    m_dragPosition = event->position().toPoint();
    if (m_drag == Drag::Zoom && event->button() == Qt::LeftButton) {
        m_drag = Drag::None;
        finishZoom();
        followPointer();
        update();
    } else if (m_drag == Drag::Pan && event->button() == Qt::RightButton) {
        m_drag = Drag::None;
        if (m_panMoved)
            pan(m_dragPosition);
        else
            m_axisMenu->popup(event->globalPosition().toPoint());
        followPointer();
    }
}

void ChartWidget::leaveEvent(QEvent *event) {
    QWidget::leaveEvent(event);
    m_pointer.reset();
    followPointer();
}

void ChartWidget::mouseDoubleClickEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_drag = Drag::None;
    resetZoom();
}

void ChartWidget::finishZoom() {
    const ChartTransform t = transform();
    const QRect &plot = t.plotRect();
    const int left = std::max(std::min(m_dragOrigin.x(), m_dragPosition.x()), plot.left());
    const int right = std::min(std::max(m_dragOrigin.x(), m_dragPosition.x()), plot.right());
    const int top = std::max(std::min(m_dragOrigin.y(), m_dragPosition.y()), plot.top());
    const int bottom = std::min(std::max(m_dragOrigin.y(), m_dragPosition.y()), plot.bottom());
    if (right - left + 1 < minZoomPixels || bottom - top + 1 < minZoomPixels)
        return;
    ChartRange zoomed{t.xAt(left), t.xAt(right), t.yAt(bottom), t.yAt(top)};
    widenTo(zoomed.xMin, zoomed.xMax, smallestXSpan(m_xAxis));
    const double yMagnitude = std::max(std::abs(zoomed.yMin), std::abs(zoomed.yMax));
    widenTo(zoomed.yMin, zoomed.yMax, std::max(smallestYSpan, smallestRelativeYSpan * yMagnitude));
    if (std::isfinite(zoomed.xMax - zoomed.xMin) && std::isfinite(zoomed.yMax - zoomed.yMin))
        m_view = zoomed;
}

// Moves the view so that the data under the point where the drag began follows the mouse. The scale stays the one
// at the start of the drag, so the view moves by whole pixels of that picture even while label widths change.
void ChartWidget::pan(QPoint to) {
    const QPoint moved = to - m_dragOrigin;
    if (moved.isNull() && !m_view)
        return;
    if (!(m_panXScale > 0 && m_panYScale > 0 && std::isfinite(m_panXScale) && std::isfinite(m_panYScale)))
        return;
    const double dx = moved.x() / m_panXScale;
    const double dy = moved.y() / m_panYScale;
    m_view = ChartRange{m_panOrigin.xMin - dx, m_panOrigin.xMax - dx, m_panOrigin.yMin + dy, m_panOrigin.yMax + dy};
    update();
}

// The stored point nearest to the pointer's column, among all series: found by x alone, so that each series costs
// O(log n) whatever it holds.
void ChartWidget::followPointer() {
    // Nothing to find, nothing shown to take back: new data arriving while the pointer is elsewhere cost no layout.
    if (!m_pointer && !m_cursor)
        return;
    std::optional<Cursor> cursor;
    const ChartTransform t = transform();
    if (m_pointer && m_drag == Drag::None && t.plotRect().contains(*m_pointer) && std::isfinite(t.xScale())) {
        const double x = t.xAt(m_pointer->x());
        double nearestColumns = std::numeric_limits<double>::infinity();
        for (const auto &series : m_series) {
            const std::optional<qsizetype> index = series->nearestStored(x, m_xAxis);
            if (!index)
                continue;
            const double column = t.column(series->xOn(m_xAxis, *index));
            const double columns = std::abs(column - m_pointer->x());
            if (columns < nearestColumns && column >= t.plotRect().left() && column <= t.plotRect().right()) {
                nearestColumns = columns;
                cursor = Cursor{series.get(), *index};
            }
        }
    }
    const bool moved = cursor.has_value() != m_cursor.has_value() ||
                       (cursor && (cursor->series != m_cursor->series || cursor->index != m_cursor->index));
    m_cursor = cursor;
    if (cursor) {
        const ChartSeries::StoredSample stored = *cursor->series->storedSample(cursor->index);
        m_readout->showSample(*stored.block, stored.sample, *m_pointer);
    } else {
        m_readout->hide();
    }
    if (moved)
        update();
}

void ChartWidget::drawCursor(QPainter &painter, const ChartTransform &transform) const {
    if (!m_cursor || m_cursor->index >= m_cursor->series->count() || !m_cursor->series->storedSample(m_cursor->index))
        return;
    const QPointF at(transform.column(m_cursor->series->xOn(m_xAxis, m_cursor->index)),
                     transform.row(m_cursor->series->y(m_cursor->index)));
    painter.setPen(QPen(palette().windowText().color(), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(at, cursorRadius, cursorRadius);
}
