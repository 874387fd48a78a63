#pragma once

#include "axis_ticks.h"
#include "chart_series.h"
#include "chart_transform.h"
#include "tick_label_cache.h"
#include "x_axis.h"

#include <QTimer>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class CursorReadout;
class QAction;
class QMenu;

// A chart of line and bar series over two axes, left and bottom, drawn with QPainter. The axes span the data; the
// left mouse button drags a rectangle to zoom into, the right one drags the view along, and a double click with the
// left button goes back to the data's full range. A right click without a drag opens the context menu: what the
// bottom axis counts (the points' x, the sample number, or the elapsed device time of the samples they refer to),
// the cursors, and what the chart's owner adds. Wherever the pointer rests over the plot, a readout names the stored
// sample nearest to it along the x axis.
//
// Two cursors, A and B, sit on stored points: a click on the plot puts A on the stored point nearest to it along the
// x axis, a click with Shift puts B there, a cursor's line can be dragged along, and the context menu places and
// removes them. A cursor keeps naming its point at any zoom, on either axis, until it is removed or its series is
// cleared.
class ChartWidget : public QWidget {
    Q_OBJECT
public:
    enum class CursorName { A, B };
    // A stored point of one of the chart's series.
    struct StoredPoint {
        const ChartSeries *series;
        qsizetype index;

        friend bool operator==(const StoredPoint &, const StoredPoint &) = default;
    };

    explicit ChartWidget(QWidget *parent = nullptr);
    ~ChartWidget() override;

    // Series are drawn in the order they were added and live as long as the chart.
    LineSeries *addLineSeries();
    BarSeries *addBarSeries();

    // The smallest and largest x and y over the points of all series. An axis whose values are all equal spans
    // that value ± 1; without any point both axes span -1 to 1. No margin is added.
    ChartRange fullRange() const;
    // What the axes show: the full range, or the rectangle the user zoomed or panned to.
    ChartRange viewRange() const;
    // True while the view stays where the user put it instead of following the data.
    bool isZoomed() const { return m_view.has_value(); }
    void resetZoom();

    XAxis xAxis() const { return m_xAxis; }
    // Switches what the bottom axis counts. A zoomed view keeps showing the same stored points, as far as there are
    // any; otherwise it goes back to the full range.
    void setXAxis(XAxis axis);

    // Keeps at least this many pixels free above the plot, for a line that the chart's owner lays over it.
    void setTopMargin(int pixels);

    std::optional<StoredPoint> placedCursor(CursorName name) const;
    // Puts a cursor on a stored point, or takes it away.
    void placeCursor(CursorName name, std::optional<StoredPoint> point);
    void removeCursors();
    // The stored point whose x lies nearest to a pixel column of the plot, among all series; the first of equally
    // near ones. O(log n) per series.
    std::optional<StoredPoint> storedNearColumn(double column) const;

    // The context menu, for the chart's owner to add its own commands to.
    QMenu *contextMenu() const { return m_contextMenu; }

    // The mapping from data to pixels at the current size and view.
    ChartTransform transform() const;
    // The ticks of the bottom axis at the current size and view: no more than their labels leave room for.
    AxisTicks xTicks() const;
    // A tick of the bottom axis as it is written there.
    QString xTickLabel(double value, const AxisTicks &ticks) const;

signals:
    // New data are about to be painted: a change its owner makes now to what lies over the chart is painted in the
    // same repaint instead of in one of its own.
    void repaintingForNewData();
    // A cursor was placed, moved or removed.
    void cursorsChanged();
    // What the axes show changed: a zoom, a pan, the full range again, or the other x axis.
    void viewChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    struct Layout {
        ChartTransform transform;
        AxisTicks xTicks;
        AxisTicks yTicks;
    };
    enum class Drag { None, Zoom, Pan, Cursor };
    // A cursor remembers how often its series had been cleared, so that it is not taken for a point added since.
    struct PlacedCursor {
        StoredPoint point;
        quint64 clearCount;
    };
    using Cursors = std::array<std::optional<PlacedCursor>, 2>;

    // Told by the series when their points change. Only schedules a repaint: any number of changes within one
    // repaint interval cost one repaint, so a recording that appends a point every millisecond does not spend its
    // time redrawing. The interval grows with the time a paint takes.
    void dataChanged();
    // Paints what lies in `region`; the series only if it reaches into the plot.
    void paint(const QRegion &region);
    Layout layout() const;
    void drawAxes(QPainter &painter, const Layout &layout) const;
    void finishZoom();
    void pan(QPoint to);
    // Finds the sample under the pointer again, after the pointer, the view or the data changed.
    void followPointer();
    void drawPointed(QPainter &painter, const ChartTransform &transform) const;
    void drawCursors(QPainter &painter, const ChartTransform &transform) const;
    // The cursor whose line lies within reach of a pixel column of the plot, the nearer of two.
    std::optional<CursorName> cursorNearColumn(int column) const;
    void setCursors(const Cursors &cursors);
    // A cursor goes to the stored point nearest to a pixel column.
    void placeCursorAt(CursorName name, int column);
    // Cursors whose series was cleared name nothing any more.
    void dropClearedCursors();
    void openContextMenu(QPoint at, QPoint globalAt);

    std::vector<std::unique_ptr<ChartSeries>> m_series;
    XAxis m_xAxis = XAxis::SampleNumber;
    int m_topMargin = 0;
    QTimer m_dataRepaint;
    qint64 m_paintNs = 0;
    std::optional<ChartRange> m_view;
    Drag m_drag = Drag::None;
    QPoint m_dragOrigin;
    QPoint m_dragPosition;
    ChartRange m_panOrigin{};
    double m_panXScale = 0;
    double m_panYScale = 0;
    // A right press that has not moved yet is a click, which opens the context menu instead of panning.
    bool m_panMoved = false;
    QMenu *m_contextMenu;
    QAction *m_placeA;
    QAction *m_placeB;
    QAction *m_removeCursors;
    QAction *m_sampleNumberAxis;
    QAction *m_deviceTimeAxis;
    // Where the context menu was opened, in the chart: the column its cursor commands place a cursor at.
    QPoint m_menuAt;
    std::optional<QPoint> m_pointer;
    // The stored point the readout names.
    std::optional<StoredPoint> m_pointed;
    CursorReadout *m_readout;
    Cursors m_cursors;
    CursorName m_draggedCursor = CursorName::A;
    // The cursors before the last click: a double click, which begins with a click, leaves them as they were.
    Cursors m_cursorsBeforeClick;
    mutable TickLabelCache m_tickLabels;
};
