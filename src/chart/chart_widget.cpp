#include "chart_widget.h"

#include "cursor_readout.h"
#include "hairlines.h"

#include <QActionGroup>
#include <QElapsedTimer>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStringBuilder>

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
constexpr int pointedRadius = 4;
// A press this close to a cursor's line takes the cursor along instead of beginning a zoom.
constexpr int cursorReach = 3;

QColor cursorColor(ChartWidget::CursorName name) {
    return name == ChartWidget::CursorName::A ? QColor(0, 140, 0) : QColor(200, 0, 200);
}

QString cursorLetter(ChartWidget::CursorName name) {
    return name == ChartWidget::CursorName::A ? QStringLiteral("A") : QStringLiteral("B");
}

} // namespace

ChartWidget::ChartWidget(QWidget *parent)
    : QWidget(parent), m_contextMenu(new QMenu(this)), m_placeA(new QAction(m_contextMenu)),
      m_placeB(new QAction(m_contextMenu)), m_removeCursors(new QAction(this)),
      m_sampleNumberAxis(new QAction(m_contextMenu)), m_deviceTimeAxis(new QAction(m_contextMenu)),
      m_readout(new CursorReadout(this)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    m_dataRepaint.setSingleShot(true);
    connect(&m_dataRepaint, &QTimer::timeout, this, [this] {
        followPointer();
        emit repaintingForNewData();
        // New data change nothing in the top margin, which the owner keeps for lines of its own: lines laid over the
        // chart are repainted when they change, not with every new sample beneath them.
        update(QRect(0, m_topMargin, width(), height() - m_topMargin));
    });

    m_contextMenu->setObjectName(QStringLiteral("XAxisMenu"));
    m_placeA->setObjectName(QStringLiteral("PlaceCursorA"));
    m_placeA->setText(QStringLiteral("Set cursor &A here\tClick"));
    m_placeB->setObjectName(QStringLiteral("PlaceCursorB"));
    m_placeB->setText(QStringLiteral("Set cursor &B here\tShift+Click"));
    m_removeCursors->setObjectName(QStringLiteral("RemoveCursors"));
    m_removeCursors->setText(QStringLiteral("&Remove cursors"));
    // Wherever the window's focus is, as long as the chart is in the active window.
    m_removeCursors->setShortcut(Qt::Key_Escape);
    m_removeCursors->setShortcutContext(Qt::WindowShortcut);
    m_removeCursors->setEnabled(false);
    addAction(m_removeCursors);
    m_contextMenu->addActions({m_placeA, m_placeB, m_removeCursors});
    m_contextMenu->addSeparator();
    connect(m_placeA, &QAction::triggered, this, [this] { placeCursorAt(CursorName::A, m_menuAt.x()); });
    connect(m_placeB, &QAction::triggered, this, [this] { placeCursorAt(CursorName::B, m_menuAt.x()); });
    connect(m_removeCursors, &QAction::triggered, this, &ChartWidget::removeCursors);

    m_sampleNumberAxis->setObjectName(QStringLiteral("SampleNumberAxis"));
    m_sampleNumberAxis->setText(QStringLiteral("x axis: &sample number"));
    m_deviceTimeAxis->setObjectName(QStringLiteral("DeviceTimeAxis"));
    m_deviceTimeAxis->setText(QStringLiteral("x axis: &device time since the first sample"));
    auto *choice = new QActionGroup(m_contextMenu);
    for (QAction *action : {m_sampleNumberAxis, m_deviceTimeAxis}) {
        action->setCheckable(true);
        choice->addAction(action);
        m_contextMenu->addAction(action);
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
    dropClearedCursors();
    if (m_dataRepaint.isActive())
        return;
    const qint64 waitMs = m_paintNs * dataRepaintPerPaint / 1'000'000;
    m_dataRepaint.start(int(std::clamp<qint64>(waitMs, dataRepaintMs, longestDataRepaintMs)));
}

void ChartWidget::resetZoom() {
    m_view.reset();
    followPointer();
    update();
    emit viewChanged();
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
    emit viewChanged();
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
    // The top tick label reaches half a line above the plot, which stays below what the owner lays over the chart.
    const int top = m_topMargin + metrics.height() / 2 + 1;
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
        drawCursors(painter, current.transform);
        drawPointed(painter, current.transform);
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
        m_cursorsBeforeClick = m_cursors;
        const std::optional<CursorName> grabbed =
            event->modifiers() & Qt::ShiftModifier ? std::nullopt : cursorNearColumn(event->position().toPoint().x());
        m_drag = grabbed ? Drag::Cursor : Drag::Zoom;
        if (grabbed)
            m_draggedCursor = *grabbed;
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
    } else if (m_drag == Drag::Cursor) {
        placeCursorAt(m_draggedCursor, m_dragPosition.x());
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
    const QPoint moved = m_dragPosition - m_dragOrigin;
    const bool click = std::max(std::abs(moved.x()), std::abs(moved.y())) < minZoomPixels;
    if (m_drag == Drag::Zoom && event->button() == Qt::LeftButton) {
        m_drag = Drag::None;
        if (click && transform().plotRect().contains(m_dragOrigin))
            placeCursorAt(event->modifiers() & Qt::ShiftModifier ? CursorName::B : CursorName::A, m_dragOrigin.x());
        else
            finishZoom();
        followPointer();
        update();
    } else if (m_drag == Drag::Cursor && event->button() == Qt::LeftButton) {
        m_drag = Drag::None;
        followPointer();
    } else if (m_drag == Drag::Pan && event->button() == Qt::RightButton) {
        m_drag = Drag::None;
        if (m_panMoved)
            pan(m_dragPosition);
        else
            openContextMenu(m_dragOrigin, event->globalPosition().toPoint());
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
    setCursors(m_cursorsBeforeClick);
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
    if (std::isfinite(zoomed.xMax - zoomed.xMin) && std::isfinite(zoomed.yMax - zoomed.yMin)) {
        m_view = zoomed;
        emit viewChanged();
    }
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
    emit viewChanged();
}

std::optional<ChartWidget::StoredPoint> ChartWidget::storedNearColumn(double column) const {
    const ChartTransform t = transform();
    if (!std::isfinite(t.xScale()) || !(t.xScale() > 0))
        return std::nullopt;
    // Found by x alone, so that each series costs O(log n) whatever it holds.
    const double x = t.xAt(column);
    std::optional<StoredPoint> nearest;
    double nearestDistance = std::numeric_limits<double>::infinity();
    for (const auto &series : m_series) {
        const std::optional<qsizetype> index = series->nearestStored(x, m_xAxis);
        if (!index)
            continue;
        const double distance = std::abs(series->xOn(m_xAxis, *index) - x);
        if (distance < nearestDistance) {
            nearestDistance = distance;
            nearest = StoredPoint{series.get(), *index};
        }
    }
    return nearest;
}

// The readout names the nearest stored point even where it lies outside the view, or the view inside a gap: the
// pointer is over the plot, and the sample there is the one the data have.
void ChartWidget::followPointer() {
    // Nothing to find, nothing shown to take back: new data arriving while the pointer is elsewhere cost no layout.
    if (!m_pointer && !m_pointed)
        return;
    std::optional<StoredPoint> pointed;
    if (m_pointer && (m_drag == Drag::None || m_drag == Drag::Cursor) && transform().plotRect().contains(*m_pointer))
        pointed = storedNearColumn(m_pointer->x());
    const bool moved = pointed != m_pointed;
    m_pointed = pointed;
    if (pointed) {
        const ChartSeries::StoredSample stored = *pointed->series->storedSample(pointed->index);
        m_readout->showSample(*stored.block, stored.sample, *m_pointer);
    } else {
        m_readout->hide();
    }
    if (moved)
        update();
}

void ChartWidget::drawPointed(QPainter &painter, const ChartTransform &transform) const {
    if (!m_pointed || m_pointed->index >= m_pointed->series->count() ||
        !m_pointed->series->storedSample(m_pointed->index))
        return;
    const QPointF at(transform.column(m_pointed->series->xOn(m_xAxis, m_pointed->index)),
                     transform.row(m_pointed->series->y(m_pointed->index)));
    painter.setPen(QPen(palette().windowText().color(), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(at, pointedRadius, pointedRadius);
}

std::optional<ChartWidget::StoredPoint> ChartWidget::placedCursor(CursorName name) const {
    const std::optional<PlacedCursor> &placed = m_cursors[std::size_t(name)];
    if (!placed)
        return std::nullopt;
    return placed->point;
}

void ChartWidget::placeCursor(CursorName name, std::optional<StoredPoint> point) {
    Cursors cursors = m_cursors;
    cursors[std::size_t(name)] =
        point ? std::optional<PlacedCursor>(PlacedCursor{*point, point->series->clearCount()}) : std::nullopt;
    setCursors(cursors);
}

void ChartWidget::removeCursors() {
    setCursors({});
}

void ChartWidget::placeCursorAt(CursorName name, int column) {
    if (const std::optional<StoredPoint> point = storedNearColumn(column))
        placeCursor(name, point);
}

void ChartWidget::setCursors(const Cursors &cursors) {
    const auto same = [](const std::optional<PlacedCursor> &a, const std::optional<PlacedCursor> &b) {
        return a.has_value() == b.has_value() && (!a || (a->point == b->point && a->clearCount == b->clearCount));
    };
    if (same(cursors[0], m_cursors[0]) && same(cursors[1], m_cursors[1]))
        return;
    m_cursors = cursors;
    m_removeCursors->setEnabled(m_cursors[0] || m_cursors[1]);
    update();
    emit cursorsChanged();
}

void ChartWidget::dropClearedCursors() {
    Cursors cursors = m_cursors;
    for (std::optional<PlacedCursor> &cursor : cursors) {
        if (cursor && cursor->clearCount != cursor->point.series->clearCount())
            cursor.reset();
    }
    setCursors(cursors);
}

std::optional<ChartWidget::CursorName> ChartWidget::cursorNearColumn(int column) const {
    const ChartTransform t = transform();
    std::optional<CursorName> nearest;
    double nearestColumns = cursorReach + 1;
    for (const CursorName name : {CursorName::A, CursorName::B}) {
        const std::optional<StoredPoint> point = placedCursor(name);
        if (!point)
            continue;
        const double columns = std::abs(t.column(point->series->xOn(m_xAxis, point->index)) - column);
        if (columns < nearestColumns) {
            nearestColumns = columns;
            nearest = name;
        }
    }
    return nearest;
}

// A line across the plot in the cursor's colour, with its letter at the top; a cursor outside the view shows its
// letter at the edge it lies beyond, with an arrow to it.
void ChartWidget::drawCursors(QPainter &painter, const ChartTransform &transform) const {
    const QRect &plot = transform.plotRect();
    const QFontMetrics metrics = fontMetrics();
    for (const CursorName name : {CursorName::A, CursorName::B}) {
        const std::optional<StoredPoint> point = placedCursor(name);
        if (!point)
            continue;
        const double column = transform.column(point->series->xOn(m_xAxis, point->index));
        const QColor color = cursorColor(name);
        QString label = cursorLetter(name);
        int labelLeft = 0;
        if (column < plot.left()) {
            label = QStringLiteral("\u25c0 ") % label;
            labelLeft = plot.left() + 2;
        } else if (column > plot.right()) {
            label = label % QStringLiteral(" \u25b6");
            labelLeft = plot.right() - 2 - metrics.horizontalAdvance(label);
        } else {
            drawHairline(painter, QRect(int(column), plot.top(), 1, plot.height()), color);
            labelLeft = int(column) + 3;
        }
        // The letters of both cursors at one spot would hide each other: B's sits a line lower.
        const int labelTop = plot.top() + 2 + (name == CursorName::B ? metrics.height() : 0);
        const QRect box(labelLeft - 1, labelTop, metrics.horizontalAdvance(label) + 2, metrics.height());
        painter.fillRect(box, Qt::white);
        painter.setPen(color);
        painter.drawText(box, Qt::AlignCenter, label);
    }
}

void ChartWidget::openContextMenu(QPoint at, QPoint globalAt) {
    m_menuAt = at;
    const bool onStored = transform().plotRect().contains(at) && storedNearColumn(at.x()).has_value();
    m_placeA->setEnabled(onStored);
    m_placeB->setEnabled(onStored);
    m_contextMenu->popup(globalAt);
}
