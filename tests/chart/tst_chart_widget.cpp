/*
 * Builds a ChartWidget, feeds its series with loose points or recorded samples, and checks the
 * ranges, ticks, repaints and mouse gestures that follow. Tests that use the mouse show the chart
 * at a fixed size, turn data values into pixels through chart.transform(), send events to the
 * widget and compare the resulting view, readout or cursors. A zoom or pan changes the transform,
 * so expected values are worked out from a copy taken before the gesture, and later gestures need
 * a fresh one. Results that arrive through the event loop are awaited with the QTRY macros. No
 * chart or recording is shared between tests.
 */
#include "chart_widget.h"
#include "recording_state.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QSet>
#include <QTest>

#include <cmath>

#include <memory>

// QTest runs a slot once per row of the slot named the same with _data appended, and fetches the
// row's columns by name. A renamed column or slot therefore has to change in both places, and the
// column types must match those given to QFETCH.
class ChartWidgetTest : public QObject {
    Q_OBJECT
private slots:
    void axisRange_data();
    void axisRange();
    void keepsPointsInAppendedOrder();
    void appendsShareOneRepaint();
    void newDataLeaveTheTopMarginAlone();
    void zoomsToDraggedRectangle_data();
    void zoomsToDraggedRectangle();
    void pansWithRightDrag();
    void zoomStopsAtSmallestSpan_data();
    void zoomStopsAtSmallestSpan();
    void asksMarkerHandlerForVisiblePoints();
    void ticksAtRoundValues_data();
    void ticksAtRoundValues();
    void rightClickSwitchesTheAxisAndGesturesGoOn();
    void readoutNamesTheSampleUnderThePointer_data();
    void readoutNamesTheSampleUnderThePointer();
    void readoutNamesTheNearestSampleAnywhereOverThePlot_data();
    void readoutNamesTheNearestSampleAnywhereOverThePlot();
    void cursorNamesItsSampleAtAnyZoom_data();
    void cursorNamesItsSampleAtAnyZoom();
};

// QCOMPARE finds this overload through its argument's type and prints both ranges when they
// differ. The text comes from qstrdup, so the caller owns it and frees it with delete[]; QTest
// does so itself, and a direct caller has to.
char *toString(const ChartRange &r) {
    return qstrdup(QStringLiteral("x %1..%2 y %3..%4").arg(r.xMin).arg(r.xMax).arg(r.yMin).arg(r.yMax).toUtf8());
}

namespace {

using Points = QList<QPointF>;

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    // Returning false lets the paint event go on to the widget, so counting does not change what
    // is drawn. The count covers just the widgets this object was installed on with
    // installEventFilter.
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

void addAll(ChartSeries *series, const Points &points) {
    for (const QPointF &p : points)
        series->Add(p.x(), p.y());
}

// Pixel positions follow from the widget's size, so the size is set before showing, and waiting
// for exposure ensures that the window is on screen before a test sends mouse events or counts
// paints.
void showChart(ChartWidget &chart) {
    chart.resize(600, 300);
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
}

// The conversion cuts off the fraction, so column 123.9 becomes pixel 123. A pixel mapped back
// with xAt or yAt thus seldom gives the starting value exactly, which is why the tests derive
// expected ranges from pixels.
QPoint pixelAt(const ChartTransform &t, double x, double y) {
    return QPoint(int(t.column(x)), int(t.row(y)));
}

} // namespace

void ChartWidgetTest::axisRange_data() {
    QTest::addColumn<Points>("line1");
    QTest::addColumn<Points>("line2");
    QTest::addColumn<Points>("bars");
    QTest::addColumn<ChartRange>("expected");

    // An axis without any extent is widened by one to both sides, here about zero. The next rows
    // apply the same rule to a single point: (3, 7) gives x 2 to 4 and y 6 to 8.
    QTest::newRow("no points") << Points{} << Points{} << Points{} << ChartRange{-1, 1, -1, 1};
    QTest::newRow("one point spans it plus and minus one")
        << Points{{3, 7}} << Points{} << Points{} << ChartRange{2, 4, 6, 8};
    QTest::newRow("seed points") << Points{{50, 0}, {0, 0}} << Points{} << Points{} << ChartRange{0, 50, -1, 1};
    // The two axes are widened independently: x is 5 throughout and becomes 4 to 6, while y keeps
    // its true extremes 1 and 3.
    QTest::newRow("equal x only") << Points{{5, 1}, {5, 3}} << Points{} << Points{} << ChartRange{4, 6, 1, 3};
    QTest::newRow("extremes exactly, no margin")
        << Points{{-2, 5}, {4, -3}, {1, 9.5}} << Points{} << Points{} << ChartRange{-2, 4, -3, 9.5};
    // The extremes come from different series: x -5 and y 2 from the second line, x 10 from the
    // first, y -4 from the bars. Leaving out one series would change the result.
    QTest::newRow("union of all series") << Points{{0, 0}, {10, 1}} << Points{{-5, 2}} << Points{{3, -4}}
                                         << ChartRange{-5, 10, -4, 2};
    QTest::newRow("bar points alone") << Points{} << Points{} << Points{{2, 3}} << ChartRange{1, 3, 2, 4};
}

void ChartWidgetTest::axisRange() {
    QFETCH(Points, line1);
    QFETCH(Points, line2);
    QFETCH(Points, bars);
    QFETCH(ChartRange, expected);

    ChartWidget chart;
    addAll(chart.addLineSeries(), line1);
    addAll(chart.addLineSeries(), line2);
    addAll(chart.addBarSeries(), bars);
    QCOMPARE(chart.fullRange(), expected);
    // Without a zoom the view is the full range, so both calls must agree. The chart is never
    // shown here: the ranges depend on the points alone.
    QCOMPARE(chart.viewRange(), expected);
    QVERIFY(!chart.isZoomed());
}

// Add returns the new point's index, and points stay in the order they were added even when x runs
// backwards (50, 0, -3). Labels and colours belong to an index; a point added without them reads
// back an empty label and an invalid colour.
void ChartWidgetTest::keepsPointsInAppendedOrder() {
    ChartWidget chart;
    LineSeries *series = chart.addLineSeries();
    QCOMPARE(series->Add(50, 0), 0);
    QCOMPARE(series->Add(0, 0), 1);
    QCOMPARE(series->Add(-3, 8, QStringLiteral("peak"), QColor(1, 2, 3)), 2);
    QCOMPARE(series->count(), 3);
    QCOMPARE(QPointF(series->x(0), series->y(0)), QPointF(50, 0));
    QCOMPARE(QPointF(series->x(1), series->y(1)), QPointF(0, 0));
    QCOMPARE(QPointF(series->x(2), series->y(2)), QPointF(-3, 8));
    QCOMPARE(series->label(0), QString());
    QVERIFY(!series->color(0).isValid());
    QCOMPARE(series->label(2), QStringLiteral("peak"));
    QCOMPARE(series->color(2), QColor(1, 2, 3));

    series->Clear();
    QCOMPARE(series->count(), 0);
    QCOMPARE(chart.fullRange(), (ChartRange{-1, 1, -1, 1}));
    // Numbering starts at zero again after Clear, and the old extremes are gone: the single point
    // (7, 1) gives x 6 to 8 and y 0 to 2, with nothing left of 50 or -3.
    QCOMPARE(series->Add(7, 1), 0);
    QCOMPARE(series->label(0), QString());
    QVERIFY(!series->color(0).isValid());
    QCOMPARE(chart.fullRange(), (ChartRange{6, 8, 0, 2}));
}

void ChartWidgetTest::appendsShareOneRepaint() {
    ChartWidget chart;
    LineSeries *series = chart.addLineSeries();
    PaintCounter counter;
    chart.installEventFilter(&counter);
    showChart(chart);
    QTRY_VERIFY(counter.paints > 0);

    // The first paint belongs to showing the window, so counting starts after it.
    counter.paints = 0;
    for (int i = 0; i < 1000; ++i)
        series->Add(i, i % 17);
    series->Clear();
    series->Add(0, 0);
    // The event loop has not run since the count was reset, so a paint seen here would mean that
    // Add or Clear painted at once instead of asking for an update.
    QCOMPARE(counter.paints, 0);
    QTRY_VERIFY(counter.paints > 0);
    // Handles what is still queued, so that a second repaint would be counted before the
    // comparison with one.
    QCoreApplication::processEvents();
    QCOMPARE(counter.paints, 1);
}

// A line its owner lays over the top margin is painted when it changes, not with every sample beneath it: over a
// fast recording that would be a repaint of its text per repaint of the chart.
void ChartWidgetTest::newDataLeaveTheTopMarginAlone() {
    QWidget window;
    auto *chart = new ChartWidget(&window);
    chart->setGeometry(0, 0, 600, 300);
    // The margin is as high as the label below, so the label covers exactly the strip the chart
    // keeps free of data. The label is created after the chart and, as the later sibling, lies on
    // top of it.
    chart->setTopMargin(20);
    auto *line = new QLabel(QStringLiteral("1,000 samples"), &window);
    line->setGeometry(0, 0, 600, 20);
    LineSeries *series = chart->addLineSeries();
    PaintCounter chartPaints;
    chart->installEventFilter(&chartPaints);
    PaintCounter linePaints;
    line->installEventFilter(&linePaints);
    window.resize(600, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(linePaints.paints > 0);

    linePaints.paints = 0;
    // Each round waits for a chart repaint before it adds more, so at least three separate
    // repaints happen beneath the label; a single batch would merge into one and prove less.
    for (int round = 0; round < 3; ++round) {
        chartPaints.paints = 0;
        for (int i = 0; i < 100; ++i)
            series->Add(round * 100 + i, i % 17);
        QTRY_VERIFY(chartPaints.paints > 0);
    }
    QCOMPARE(linePaints.paints, 0);

    // Shows that the zero above means something: the same counter does notice when the label
    // itself has to be painted.
    line->setText(QStringLiteral("1,300 samples"));
    QTRY_VERIFY(linePaints.paints > 0);
}

void ChartWidgetTest::zoomsToDraggedRectangle_data() {
    QTest::addColumn<QPointF>("from");
    QTest::addColumn<QPointF>("to");
    QTest::addColumn<bool>("zooms");

    // The first two rows drag between the same corners in opposite directions and must give the
    // same kind of zoom. The flat drag starts and ends at y 5, so its rectangle has width but no
    // height.
    QTest::newRow("down and right") << QPointF(20, 8) << QPointF(60, 2) << true;
    QTest::newRow("up and left") << QPointF(60, 2) << QPointF(20, 8) << true;
    QTest::newRow("a click is no rectangle") << QPointF(20, 8) << QPointF(20, 8) << false;
    QTest::newRow("flat drag is no rectangle") << QPointF(20, 5) << QPointF(60, 5) << false;
}

void ChartWidgetTest::zoomsToDraggedRectangle() {
    QFETCH(QPointF, from);
    QFETCH(QPointF, to);
    QFETCH(bool, zooms);

    ChartWidget chart;
    LineSeries *series = chart.addLineSeries();
    for (int i = 0; i <= 100; ++i)
        series->Add(i, i % 10);
    showChart(chart);
    const ChartRange full = chart.fullRange();
    // The copy keeps the mapping from before the gesture; after the release chart.transform()
    // already describes the zoomed view and would give other values for the same pixels.
    const ChartTransform t = chart.transform();
    const QPoint start = pixelAt(t, from.x(), from.y());
    const QPoint end = pixelAt(t, to.x(), to.y());

    QTest::mousePress(&chart, Qt::LeftButton, {}, start);
    QTest::mouseMove(&chart, (start + end) / 2);
    QTest::mouseMove(&chart, end);
    QTest::mouseRelease(&chart, Qt::LeftButton, {}, end);

    QCOMPARE(chart.isZoomed(), zooms);
    // Pixel rows grow downwards while y grows upwards, so the larger row gives yMin and the
    // smaller one yMax. Taking min and max of the corners makes the expectation independent of the
    // drag's direction.
    const ChartRange expected =
        zooms ? ChartRange{t.xAt(std::min(start.x(), end.x())), t.xAt(std::max(start.x(), end.x())),
                           t.yAt(std::max(start.y(), end.y())), t.yAt(std::min(start.y(), end.y()))}
              : full;
    QCOMPARE(chart.viewRange(), expected);

    // New points widen the data but leave a zoomed view where it is.
    series->Add(1000, 500);
    QCOMPARE(chart.viewRange(), zooms ? expected : chart.fullRange());

    QTest::mouseDClick(&chart, Qt::LeftButton, {}, start);
    QVERIFY(!chart.isZoomed());
    // The double click returns to the range of the data as it is now, including the point (1000,
    // 500) added while the view was zoomed, not to the range from before the zoom.
    QCOMPARE(chart.viewRange(), (ChartRange{0, 1000, 0, 500}));
}

void ChartWidgetTest::pansWithRightDrag() {
    ChartWidget chart;
    LineSeries *series = chart.addLineSeries();
    for (int i = 0; i <= 100; ++i)
        series->Add(i, i % 10);
    showChart(chart);
    const ChartTransform t = chart.transform();
    const QPoint start = t.plotRect().center();
    // A hundred pixels to the right and thirty up, as rows count downwards.
    const QPoint moved(100, -30);

    QTest::mousePress(&chart, Qt::RightButton, {}, start);
    QTest::mouseMove(&chart, start + moved / 2);
    QTest::mouseMove(&chart, start + moved);
    QTest::mouseRelease(&chart, Qt::RightButton, {}, start + moved);

    // The data follows the mouse: right and up shows what lay left and below.
    const double dx = moved.x() / t.xScale();
    // The sign turns the upward drag into a positive distance in y. Both ends of an axis move by
    // the same amount, so the span stays: at 5 pixels per unit, 100 pixels would be 20 units and x
    // 0 to 100 would become -20 to 80.
    const double dy = -moved.y() / t.yScale();
    QVERIFY(chart.isZoomed());
    QCOMPARE(chart.viewRange(), (ChartRange{0 - dx, 100 - dx, 0 - dy, 9 - dy}));

    series->Add(-500, -500);
    QCOMPARE(chart.viewRange(), (ChartRange{0 - dx, 100 - dx, 0 - dy, 9 - dy}));

    QTest::mouseDClick(&chart, Qt::LeftButton, {}, start);
    QCOMPARE(chart.viewRange(), (ChartRange{-500, 100, -500, 9}));
}

void ChartWidgetTest::zoomStopsAtSmallestSpan_data() {
    QTest::addColumn<double>("firstX");
    QTest::addColumn<double>("firstY");

    QTest::newRow("first samples") << 0.0 << 0.0;
    // The second row tests precision: x ends at 10,000,000 and y lies near two billion, where
    // labels need many digits and the smallest height has to grow with the values.
    QTest::newRow("ten millionth sample, large distances") << 9'900'000.0 << 2'000'000'000.0;
}

// Zooming again and again into the middle: the view stops at a few samples across and at a height whose tick labels
// still differ, and at every step the bottom axis has no more ticks than their labels leave room for.
void ChartWidgetTest::zoomStopsAtSmallestSpan() {
    QFETCH(double, firstX);
    QFETCH(double, firstY);

    ChartWidget chart;
    LineSeries *series = chart.addLineSeries();
    for (int i = 0; i <= 100'000; ++i)
        series->Add(firstX + i, firstY + i % 1000);
    showChart(chart);

    // Each rectangle is ten pixels across, so few rounds reach the limit: on a plot 500 pixels
    // wide the span would go 100,000, 2,000, 40 and then stop at 4 instead of 0.8. The remaining
    // rounds check that zooming on at the limit keeps the view and its ticks usable.
    for (int i = 0; i < 40; ++i) {
        const QPoint centre = chart.transform().plotRect().center();
        QTest::mousePress(&chart, Qt::LeftButton, {}, centre - QPoint(5, 5));
        QTest::mouseMove(&chart, centre + QPoint(5, 5));
        QTest::mouseRelease(&chart, Qt::LeftButton, {}, centre + QPoint(5, 5));

        const ChartTransform t = chart.transform();
        const AxisTicks ticks = chart.xTicks();
        QVERIFY(!ticks.values.empty());
        int widest = 0;
        QStringList labels;
        for (double value : ticks.values) {
            labels.append(tickLabel(value, ticks.step));
            widest = std::max(widest, chart.fontMetrics().horizontalAdvance(labels.constLast()));
        }
        // Compares neighbours, so the second tick is the first one checked. A gap no wider than
        // the widest label would let two labels touch; the joined labels are printed on failure.
        for (std::size_t k = 1; k < ticks.values.size(); ++k) {
            QVERIFY2(t.column(ticks.values[k]) - t.column(ticks.values[k - 1]) > widest,
                     qPrintable(labels.join(QLatin1Char(' '))));
        }
    }
    const ChartRange view = chart.viewRange();
    // Takes ownership of the text from toString, which was allocated as an array, hence char[] in
    // the pointer type.
    const std::unique_ptr<char[]> shown(toString(view));
    QVERIFY(chart.isZoomed());
    QVERIFY2(qAbs(view.xMax - view.xMin - 4) < 1e-6, shown.get());
    const double height = view.yMax - view.yMin;
    const double magnitude = std::max(std::abs(view.yMin), std::abs(view.yMax));
    // The lower bound scales with the values: near y 500 it is 5e-7, near two billion it is 2. The
    // height must stay below a thousand times that, which shows that the zoom really went that
    // deep. The factor just under one allows for rounding.
    QVERIFY2(height >= std::max(1e-9, 1e-9 * magnitude) * (1 - 1e-6) && height < 1e-6 * std::max(1.0, magnitude),
             shown.get());
    // The labels of the left axis still tell every tick apart.
    const AxisTicks yTicks = niceTicks(view.yMin, view.yMax, 4);
    QStringList yLabels;
    for (double value : yTicks.values)
        yLabels.append(tickLabel(value, yTicks.step));
    QVERIFY(yLabels.size() >= 2);
    // A set drops duplicates, so equal sizes mean that no two ticks share a label.
    QCOMPARE(QSet<QString>(yLabels.begin(), yLabels.end()).size(), yLabels.size());
}

void ChartWidgetTest::asksMarkerHandlerForVisiblePoints() {
    ChartWidget chart;
    chart.resize(600, 300);
    LineSeries *series = chart.addLineSeries();
    QList<qsizetype> indexes;
    QList<QPoint> pixels;
    // The handler runs while the chart paints and gets the point's index and pixel. It captures
    // local lists by reference, so they must still exist at every paint; here they are declared
    // after the chart, and the last paint comes from the last grab.
    series->setMarkerHandler([&](const LineSeries *sender, QPainter *painter, qsizetype index, QPoint pixel) {
        QCOMPARE(sender, series);
        QVERIFY(painter);
        indexes.append(index);
        pixels.append(pixel);
    });
    for (int i = 0; i < 10; ++i)
        series->Add(i, i * i);

    // grab() renders the widget at once, without a window or event loop. Having a handler is not
    // enough to get calls: markers must also be switched on.
    chart.grab();
    QVERIFY(indexes.isEmpty());

    series->setMarkersVisible(true);
    chart.grab();
    QCOMPARE(indexes, (QList<qsizetype>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    const ChartTransform t = chart.transform();
    for (int i = 0; i < 10; ++i)
        QCOMPARE(pixels[i], pixelAt(t, i, i * i));

    // Too many points in view to mark: the handler is not asked at all.
    for (qsizetype i = series->count(); i <= LineSeries::maxMarkedPoints; ++i)
        series->Add(double(i), 0);
    // The series now holds maxMarkedPoints + 1 points, as the loop above includes its upper limit,
    // and all are in view because nothing is zoomed. The indexes collected earlier must go, or the
    // check below would see them.
    indexes.clear();
    chart.grab();
    QVERIFY(indexes.isEmpty());
}

void ChartWidgetTest::ticksAtRoundValues_data() {
    QTest::addColumn<XAxis>("axis");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<int>("wanted");
    QTest::addColumn<QStringList>("labels");

    // Sample numbers, or any other numbers.
    const XAxis numbers = XAxis::SampleNumber;

    // The wanted number guides the choice of step and is no exact count: 5 gives six ticks here,
    // and 6 gives five in the next row.
    QTest::newRow("seed range") << numbers << 0.0 << 50.0 << 5
                                << QStringList{QStringLiteral("0"),  QStringLiteral("10"), QStringLiteral("20"),
                                               QStringLiteral("30"), QStringLiteral("40"), QStringLiteral("50")};
    QTest::newRow("minus one to one, zero without sign")
        << numbers << -1.0 << 1.0 << 6
        << QStringList{QStringLiteral("-1.0"), QStringLiteral("-0.5"), QStringLiteral("0.0"), QStringLiteral("0.5"),
                       QStringLiteral("1.0")};
    // Ticks are multiples of the step inside the range, not offsets from its start: from 123 the
    // first is 200, and the end 1000 is included.
    QTest::newRow("steps of two hundred")
        << numbers << 123.0 << 1000.0 << 4
        << QStringList{QStringLiteral("200"), QStringLiteral("400"), QStringLiteral("600"), QStringLiteral("800"),
                       QStringLiteral("1000")};
    QTest::newRow("tiny span") << numbers << 0.001 << 0.0012 << 2
                               << QStringList{QStringLiteral("0.0010"), QStringLiteral("0.0011"),
                                              QStringLiteral("0.0012")};
    QTest::newRow("empty span") << numbers << 5.0 << 5.0 << 4 << QStringList{};

    // Elapsed device time in seconds, written as a time.
    const XAxis time = XAxis::DeviceTime;
    // Splits at the bar, as the labels themselves contain spaces and colons.
    const auto labels = [](const char *joined) { return QString::fromUtf8(joined).split(QLatin1Char('|')); };
    // All labels of an axis share one form, chosen for its range and step. Zero therefore reads "0
    // s", "0.0 s", "0:00", "0:00:00" or "0 d 0 h" in the rows below.
    QTest::newRow("seconds") << time << 0.0 << 10.0 << 5 << labels("0 s|2 s|4 s|6 s|8 s|10 s");
    QTest::newRow("tenths of a second") << time << 0.0 << 0.5 << 5 << labels("0.0 s|0.1 s|0.2 s|0.3 s|0.4 s|0.5 s");
    QTest::newRow("milliseconds an hour in")
        << time << 3600.0 << 3600.003 << 3 << labels("1:00:00.000|1:00:00.001|1:00:00.002|1:00:00.003");
    QTest::newRow("panned before the start") << time << -10.0 << 10.0 << 2 << labels("-10 s|0 s|10 s");
    // The step is 15 s, so the first multiple after 50 s is 60 s (1:00) and the last before 110 s
    // is 105 s (1:45).
    QTest::newRow("quarter minutes") << time << 50.0 << 110.0 << 4 << labels("1:00|1:15|1:30|1:45");
    QTest::newRow("minutes") << time << 0.0 << 600.0 << 5 << labels("0:00|2:00|4:00|6:00|8:00|10:00");
    QTest::newRow("hours") << time << 0.0 << 36'000.0 << 5
                           << labels("0:00:00|2:00:00|4:00:00|6:00:00|8:00:00|10:00:00");
    QTest::newRow("three hours") << time << 0.0 << 43'200.0 << 5 << labels("0:00:00|3:00:00|6:00:00|9:00:00|12:00:00");
    QTest::newRow("days and hours") << time << 0.0 << 259'200.0 << 6
                                    << labels("0 d 0 h|0 d 12 h|1 d 0 h|1 d 12 h|2 d 0 h|2 d 12 h|3 d 0 h");
    QTest::newRow("many days") << time << 0.0 << 2'592'000.0 << 3 << labels("0 d 0 h|10 d 0 h|20 d 0 h|30 d 0 h");
    // 90,000 s is one day of 86,400 s and one hour more, hence "1 d 1:00:00". The step of 30 s
    // needs the seconds, so the day is put before a full time.
    QTest::newRow("a minute of the second day")
        << time << 90'000.0 << 90'060.0 << 2 << labels("1 d 1:00:00|1 d 1:00:30|1 d 1:01:00");
    QTest::newRow("empty span of time") << time << 5.0 << 5.0 << 4 << QStringList{};
}

void ChartWidgetTest::ticksAtRoundValues() {
    QFETCH(XAxis, axis);
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(int, wanted);
    QFETCH(QStringList, labels);

    // An empty span yields no ticks on either path, so the loop below adds nothing and the label
    // functions are not called.
    const AxisTicks ticks = axis == XAxis::SampleNumber ? niceTicks(min, max, wanted) : timeTicks(min, max, wanted);
    QStringList actual;
    for (double value : ticks.values)
        actual.append(axis == XAxis::SampleNumber ? tickLabel(value, ticks.step) : timeTickLabel(value, ticks));
    QCOMPARE(actual, labels);
}

namespace {

// A recording of `count` samples 10 ms apart by the device clock, plotted as the chart window plots it: at x 0,
// 1, 2, ... (the sample number) and at 0, 0.01, 0.02, ... s (the device time).
void recordSteadily(LineSeries *series, RecordingState &state, int count) {
    for (int k = 0; k < count; ++k) {
        // Counts in milliseconds: sample 601 has k 600, so its device clock reads 11,000 ms, 6 s
        // after the first sample's 5,000.
        state.CZAS = 5000 + 10 * k;
        state.ODLEGLOSC = 100 + k % 50;
        // The x must be read before appendSample, which moves XX on to the next position, while T1
        // is read afterwards, when it is the number of the sample just stored. Swapping the order
        // would shift samples against their x.
        const qint32 x = state.XX;
        state.appendSample();
        series->AddStored(x, state.samples(), state.T1);
    }
}

// The name is the action's object name and must match exactly; findChild returns null for a name
// that no child has.
QAction *axisAction(ChartWidget &chart, const char *name) {
    return chart.findChild<QAction *>(QLatin1String(name));
}

} // namespace

// The menu of a right click without a drag; zoom and pan work on the device-time axis too, and a zoomed view shows
// the same samples after a switch.
void ChartWidgetTest::rightClickSwitchesTheAxisAndGesturesGoOn() {
    ChartWidget chart;
    RecordingState state;
    recordSteadily(chart.addLineSeries(), state, 1001);
    showChart(chart);
    const QPoint middle = chart.transform().plotRect().center();

    auto *menu = chart.findChild<QMenu *>(QStringLiteral("XAxisMenu"));
    QVERIFY(menu);
    QTest::mouseClick(&chart, Qt::RightButton, {}, middle);
    QTRY_VERIFY(menu->isVisible());
    QVERIFY(axisAction(chart, "SampleNumberAxis")->isChecked());
    // Triggering the action directly spares the test from finding its place in the menu. As no
    // click closes the menu, it is hidden by hand, which the later check that a drag opens none
    // relies on.
    axisAction(chart, "DeviceTimeAxis")->trigger();
    menu->hide();
    QCOMPARE(chart.xAxis(), XAxis::DeviceTime);
    QVERIFY(!chart.isZoomed());
    QCOMPARE(chart.fullRange(), (ChartRange{0, 10, 100, 149}));

    const QRect plot = chart.transform().plotRect();
    // The drag goes from a quarter to half of the plot's width, about 2.5 to 5 s of the 10 s
    // shown. The bounds checked below leave room for whole pixels.
    QTest::mousePress(&chart, Qt::LeftButton, {}, plot.topLeft() + QPoint(plot.width() / 4, 5));
    QTest::mouseMove(&chart, plot.bottomLeft() + QPoint(plot.width() / 2, -5));
    QTest::mouseRelease(&chart, Qt::LeftButton, {}, plot.bottomLeft() + QPoint(plot.width() / 2, -5));
    QVERIFY(chart.isZoomed());
    const ChartRange zoomed = chart.viewRange();
    QVERIFY2(zoomed.xMin > 2 && zoomed.xMax < 5.1,
             qPrintable(QStringLiteral("%1 %2").arg(zoomed.xMin).arg(zoomed.xMax)));

    const ChartTransform t = chart.transform();
    QTest::mousePress(&chart, Qt::RightButton, {}, middle);
    QTest::mouseMove(&chart, middle + QPoint(40, 0));
    QTest::mouseRelease(&chart, Qt::RightButton, {}, middle + QPoint(40, 0));
    QVERIFY(!menu->isVisible());
    const ChartRange panned = chart.viewRange();
    QCOMPARE(panned.xMin, zoomed.xMin - 40 / t.xScale());
    QCOMPARE(panned.xMax, zoomed.xMax - 40 / t.xScale());

    axisAction(chart, "SampleNumberAxis")->trigger();
    QCOMPARE(chart.xAxis(), XAxis::SampleNumber);
    QVERIFY(chart.isZoomed());
    // At 10 ms a sample, one second is 100 sample positions, so 2.5 s becomes x 250. The ends land
    // on whole positions because they are taken from samples; the height of the view is not
    // touched.
    QCOMPARE(chart.viewRange().xMin, std::round(panned.xMin * 100));
    QCOMPARE(chart.viewRange().xMax, std::round(panned.xMax * 100));
    QCOMPARE(chart.viewRange().yMin, panned.yMin);
}

void ChartWidgetTest::readoutNamesTheSampleUnderThePointer_data() {
    QTest::addColumn<XAxis>("axis");
    QTest::newRow("sample number") << XAxis::SampleNumber;
    QTest::newRow("device time") << XAxis::DeviceTime;
}

void ChartWidgetTest::readoutNamesTheSampleUnderThePointer() {
    QFETCH(XAxis, axis);
    ChartWidget chart;
    RecordingState state;
    LineSeries *series = chart.addLineSeries();
    // These two points are not stored samples, yet they take indexes 0 and 1, so sample 601 sits
    // at index 602. The readout has to skip them and name the sample, not the index.
    series->Add(50, 0);
    series->Add(0, 0);
    recordSteadily(series, state, 1001);
    chart.setXAxis(axis);
    showChart(chart);
    auto *readout = chart.findChild<QLabel *>(QStringLiteral("CursorReadout"));
    QVERIFY(readout);
    QVERIFY(!readout->isVisible());

    // Sample 601 lies at x 600, 6 s into the recording, with the device clock at 11 s.
    const ChartTransform t = chart.transform();
    const QPoint pointer(int(t.column(axis == XAxis::SampleNumber ? 600 : 6)), t.plotRect().center().y());
    // A move to where the pointer was already is no move: come from elsewhere. The system's own pointer goes along,
    // or on Windows it reports where it really is and the readout follows that; its moves arrive when they arrive.
    for (const QPoint to : {t.plotRect().topLeft(), pointer}) {
        QCursor::setPos(chart.mapToGlobal(to));
        QTest::mouseMove(&chart, to);
    }
    QTRY_COMPARE(readout->text(), QStringLiteral("sample 601\ndevice time 0:00:11.000\ndistance 100"));
    QVERIFY(readout->isVisible());
    QVERIFY(!readout->geometry().contains(pointer));

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&chart, &leave);
    QVERIFY(!readout->isVisible());
}

void ChartWidgetTest::readoutNamesTheNearestSampleAnywhereOverThePlot_data() {
    QTest::addColumn<int>("panned");
    QTest::addColumn<Qt::Edge>("where");
    QTest::addColumn<QString>("sample");

    QTest::newRow("the plot's first column") << 0 << Qt::LeftEdge << QStringLiteral("sample 1");
    QTest::newRow("the plot's last column") << 0 << Qt::RightEdge << QStringLiteral("sample 1,001");
    // The top edge stands for neither side: the test then points at the middle column of the plot.
    QTest::newRow("a view dragged past the last sample") << 400 << Qt::TopEdge << QStringLiteral("sample 1,001");
}

// Over every column of the plot the readout names a sample, also where none lies in view.
void ChartWidgetTest::readoutNamesTheNearestSampleAnywhereOverThePlot() {
    QFETCH(int, panned);
    QFETCH(Qt::Edge, where);
    QFETCH(QString, sample);
    ChartWidget chart;
    RecordingState state;
    recordSteadily(chart.addLineSeries(), state, 1001);
    showChart(chart);
    const QPoint middle = chart.transform().plotRect().center();
    // A right click that does not move opens the menu instead.
    if (panned != 0) {
        QTest::mousePress(&chart, Qt::RightButton, {}, middle);
        // Dragging left moves the data left. The plot is narrower than the 600 pixel widget, so
        // 400 pixels carry the last sample from the right edge past the middle, and the pointer
        // there has no sample beneath it.
        QTest::mouseMove(&chart, middle - QPoint(panned, 0));
        QTest::mouseRelease(&chart, Qt::RightButton, {}, middle - QPoint(panned, 0));
    }

    const QRect plot = chart.transform().plotRect();
    const QPoint pointer(where == Qt::LeftEdge    ? plot.left()
                         : where == Qt::RightEdge ? plot.right()
                                                  : middle.x(),
                         middle.y());
    for (const QPoint to : {plot.center() + QPoint(7, 7), pointer}) {
        QCursor::setPos(chart.mapToGlobal(to));
        QTest::mouseMove(&chart, to);
    }
    auto *readout = chart.findChild<QLabel *>(QStringLiteral("CursorReadout"));
    QTRY_COMPARE(readout->text().section(QLatin1Char('\n'), 0, 0), sample);
    QVERIFY(readout->isVisible());
}

void ChartWidgetTest::cursorNamesItsSampleAtAnyZoom_data() {
    readoutNamesTheSampleUnderThePointer_data();
}

// A click puts A on the sample under it and a Shift+click puts B there; zoomed ever closer around them, and on the
// other axis, they name the same samples, and a click at a sample's column names that sample at every zoom.
void ChartWidgetTest::cursorNamesItsSampleAtAnyZoom() {
    QFETCH(XAxis, axis);
    ChartWidget chart;
    RecordingState state;
    LineSeries *series = chart.addLineSeries();
    recordSteadily(series, state, 100'001);
    chart.setXAxis(axis);
    showChart(chart);
    // Sample k lies at x k - 1 on the sample-number axis, 10 ms a sample on the device-time axis.
    const auto xOf = [](XAxis on, qint32 sample) {
        return on == XAxis::SampleNumber ? sample - 1 : (sample - 1) / 100.0;
    };
    const auto sampleOf = [&](ChartWidget::CursorName name) {
        const std::optional<ChartWidget::StoredPoint> point = chart.placedCursor(name);
        // Sample numbers start at 1, so 0 stands for a cursor that is not placed and cannot be
        // mistaken for a sample.
        return point ? point->series->storedSample(point->index)->sample : 0;
    };
    // Reads the transform anew at each click, since the view changes between calls, and rounds to
    // the nearest column; cutting off the fraction could land on the neighbouring sample once
    // samples are wide enough to tell apart.
    const auto clickAt = [&](qint32 sample, Qt::KeyboardModifiers modifiers) {
        const ChartTransform t = chart.transform();
        QTest::mouseClick(&chart, Qt::LeftButton, modifiers,
                          QPoint(int(std::lround(t.column(xOf(axis, sample)))), t.plotRect().center().y()));
    };
    clickAt(30'001, {});
    clickAt(70'001, Qt::ShiftModifier);
    // A full view of 100,000 samples puts about 170 on a pixel: the nearest to the click's column.
    const qint32 a = sampleOf(ChartWidget::CursorName::A);
    const qint32 b = sampleOf(ChartWidget::CursorName::B);
    // The cursors may miss the intended samples by about one pixel's worth, so a and b are read
    // back from the chart and serve as the reference from here on.
    QVERIFY2(std::abs(a - 30'001) < 200 && std::abs(b - 70'001) < 200,
             qPrintable(QStringLiteral("%1 %2").arg(a).arg(b)));

    // Ten times closer each time, so that each rectangle begins well away from the cursors' lines, where a press would
    // take a cursor along.
    for (const double halfSpan : {10'000.0, 1'000.0, 100.0, 20.0}) {
        const ChartTransform t = chart.transform();
        const QPoint from(int(t.column(xOf(axis, qint32(a - halfSpan)))), t.plotRect().top() + 2);
        const QPoint to(int(t.column(xOf(axis, qint32(a + halfSpan)))), t.plotRect().bottom() - 2);
        QTest::mousePress(&chart, Qt::LeftButton, {}, from);
        QTest::mouseMove(&chart, to);
        QTest::mouseRelease(&chart, Qt::LeftButton, {}, to);
        QVERIFY(chart.isZoomed());
        QCOMPARE(sampleOf(ChartWidget::CursorName::A), a);
        QCOMPARE(sampleOf(ChartWidget::CursorName::B), b);
        // Once a sample is wider than a pixel, a click on its column names it.
        if (halfSpan > 100)
            continue;
        // The Shift+click below moves B on to A's sample, so B's place is kept and put back
        // afterwards; otherwise the next round would compare the wrong sample with b.
        const std::optional<ChartWidget::StoredPoint> placedB = chart.placedCursor(ChartWidget::CursorName::B);
        clickAt(a, Qt::ShiftModifier);
        QCOMPARE(sampleOf(ChartWidget::CursorName::B), a);
        chart.placeCursor(ChartWidget::CursorName::B, placedB);
    }
    // A placed cursor is given as a series and an index rather than an x, so it must name the same
    // sample although sample 30,001 moves from x 30,000 to 300 s, or back.
    chart.setXAxis(axis == XAxis::SampleNumber ? XAxis::DeviceTime : XAxis::SampleNumber);
    QCOMPARE(sampleOf(ChartWidget::CursorName::A), a);
    QCOMPARE(sampleOf(ChartWidget::CursorName::B), b);

    QTest::keyClick(&chart, Qt::Key_Escape);
    QVERIFY(!chart.placedCursor(ChartWidget::CursorName::A) && !chart.placedCursor(ChartWidget::CursorName::B));
}

// Creates the QApplication that widgets need before it runs the slots. The moc file is included
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(ChartWidgetTest)
#include "tst_chart_widget.moc"
