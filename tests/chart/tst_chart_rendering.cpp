#include "chart_widget.h"
#include "recording_state.h"

#include <QApplication>
#include <QPainter>
#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <functional>
#include <optional>

class ChartRenderingTest : public QObject {
    Q_OBJECT
private slots:
    void keepsEverySpikeOfMillionPoints();
    void joinsPointsInStoredOrder();
    void matchesEveryPointDrawn_data();
    void matchesEveryPointDrawn();
    void gapBreaksTheLineAndIsMarked();
    void axesFrameThePlotWithGridAndTicks();
    void linesStayOneDevicePixelWideOnHighDensity();
};

namespace {

using Filler = std::function<void(LineSeries *)>;

const QRgb kBlue = qRgb(0, 0, 255);

QImage picture(ChartWidget &chart) {
    return chart.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QPoint pixelAt(const ChartTransform &t, double x, double y) {
    return QPoint(int(t.column(x)), int(t.row(y)));
}

bool isBlue(const QImage &image, QPoint p) {
    return image.pixel(p) == kBlue;
}

// A slanting line passes the point's column within a pixel of its row.
bool crossesRow(const QImage &image, QPoint p) {
    return isBlue(image, p) || isBlue(image, p + QPoint(0, 1)) || isBlue(image, p - QPoint(0, 1));
}

// The reference picture: every point the axis shows as a pixel, and a line from each point to the next unless a gap
// lies between them or a point not shown, one call each.
QImage drawEveryPoint(const LineSeries &series, const ChartTransform &t, QSize size, XAxis axis) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setClipRect(t.plotRect());
    QPen pen(QColor(kBlue), 1, Qt::SolidLine, Qt::SquareCap);
    pen.setCosmetic(true);
    painter.setPen(pen);
    const std::vector<qsizetype> &gaps = series.gapStarts();
    std::optional<QPoint> previous;
    for (qsizetype i = 0; i < series.count(); ++i) {
        if (axis == XAxis::DeviceTime && !series.storedSample(i)) {
            previous.reset();
            continue;
        }
        const QPoint p = pixelAt(t, series.xOn(axis, i), series.y(i));
        painter.drawPoint(p);
        if (previous && !std::binary_search(gaps.begin(), gaps.end(), i))
            painter.drawLine(*previous, p);
        previous = p;
    }
    return image;
}

LineSeries *blueSeries(ChartWidget &chart) {
    LineSeries *series = chart.addLineSeries();
    series->setLineColor(QColor(kBlue));
    return series;
}

} // namespace

void ChartRenderingTest::keepsEverySpikeOfMillionPoints() {
    ChartWidget chart;
    chart.resize(1032, 303);
    LineSeries *series = blueSeries(chart);
    for (int i = 0; i < 1'000'000; ++i)
        series->Add(i, i == 654'321 ? 100 : i == 123'457 ? -100 : 0);

    const QImage image = picture(chart);
    const ChartTransform t = chart.transform();
    QCOMPARE(t.range(), (ChartRange{0, 999'999, -100, 100}));
    for (int row = int(t.row(100)); row <= int(t.row(-100)); ++row) {
        QCOMPARE(isBlue(image, QPoint(int(t.column(654'321)), row)), row <= int(t.row(0)));
        QCOMPARE(isBlue(image, QPoint(int(t.column(123'457)), row)), row >= int(t.row(0)));
    }
    QVERIFY(isBlue(image, pixelAt(t, 0, 0)));
    QVERIFY(isBlue(image, pixelAt(t, 999'999, 0)));
}

void ChartRenderingTest::joinsPointsInStoredOrder() {
    ChartWidget chart;
    chart.resize(600, 300);
    LineSeries *series = blueSeries(chart);
    series->Add(50, 0);
    series->Add(0, 0);
    QImage image = picture(chart);
    ChartTransform t = chart.transform();
    for (int column = int(t.column(0)); column <= int(t.column(50)); ++column)
        QVERIFY(isBlue(image, QPoint(column, int(t.row(0)))));

    // Sorted by x, these would draw up the left edge and along the top; in stored order the first line is the
    // diagonal.
    series->Clear();
    series->Add(0, 0);
    series->Add(10, 10);
    series->Add(0, 10);
    image = picture(chart);
    t = chart.transform();
    QVERIFY(crossesRow(image, pixelAt(t, 5, 5)));
    QVERIFY(!isBlue(image, pixelAt(t, 0, 5)));
    QVERIFY(isBlue(image, pixelAt(t, 5, 10)));
}

void ChartRenderingTest::matchesEveryPointDrawn_data() {
    QTest::addColumn<Filler>("fill");
    QTest::addColumn<bool>("zoom");
    QTest::addColumn<XAxis>("axis");

    const Filler randomWalk = [](LineSeries *series) {
        QRandomGenerator random(11);
        double y = 0;
        for (int i = 0; i < 200'000; ++i) {
            y += random.bounded(21) - 10;
            series->Add(i, random.bounded(5000) == 0 ? y + 3000 : y);
        }
    };
    QTest::newRow("random walk") << randomWalk << false << XAxis::SampleNumber;
    QTest::newRow("random walk, zoomed") << randomWalk << true << XAxis::SampleNumber;
    QTest::newRow("x jumping back") << Filler([](LineSeries *series) {
        QRandomGenerator random(12);
        double x = 0;
        for (int i = 0; i < 200'000; ++i) {
            x = random.bounded(20'000) == 0 ? random.bounded(100'000) : x + random.bounded(3);
            series->Add(x, random.bounded(1000));
        }
    }) << false << XAxis::SampleNumber;
    QTest::newRow("fewer points than columns") << Filler([](LineSeries *series) {
        QRandomGenerator random(13);
        for (int i = 0; i < 300; ++i)
            series->Add(i * 1.7 + random.generateDouble(), random.generateDouble() * 50);
    }) << false << XAxis::SampleNumber;
    QTest::newRow("runs of equal x") << Filler([](LineSeries *series) {
        QRandomGenerator random(14);
        for (int i = 0; i < 200'000; ++i)
            series->Add(i / 7, random.bounded(100));
    }) << false << XAxis::SampleNumber;
    QTest::newRow("seeds then samples") << Filler([](LineSeries *series) {
        series->Add(50, 0);
        series->Add(0, 0);
        for (int i = 0; i < 5000; ++i)
            series->Add(i, 100 + i % 37);
    }) << false << XAxis::SampleNumber;
    // Gaps inside a column, between columns, and where x goes back.
    const Filler gapped = [](LineSeries *series) {
        QRandomGenerator random(15);
        for (int i = 0; i < 200'000; ++i) {
            if (random.bounded(2000) == 0)
                series->markGap();
            const int x = random.bounded(50'000) == 0 ? random.bounded(100'000) : i;
            series->Add(x, random.bounded(1000) + (i / 1000 % 2) * 2000);
        }
        for (int i = 0; i < 40; ++i) {
            series->markGap();
            series->Add(200'000 + i * 1000, (i % 2) * 3000);
        }
    };
    QTest::newRow("gaps") << gapped << false << XAxis::SampleNumber;
    QTest::newRow("gaps, zoomed") << gapped << true << XAxis::SampleNumber;
    // Points that refer to a recording's samples, as the chart window plots them: after the seed points, with the
    // device lost now and then, and the chart closed (seeded again) during the recording. The device clock counts
    // steadily, or it jitters, skips and restarts.
    const auto recorded = [](quint32 seed, bool clockEvents) {
        return Filler([=](LineSeries *series) {
            QRandomGenerator random(seed);
            RecordingState state;
            series->Add(50, 0);
            series->Add(0, 0);
            qint32 distance = 2000;
            qint32 time = 1000;
            for (int i = 0; i < 200'000; ++i) {
                if (i == 150'000) {
                    series->Clear();
                    series->Add(50, 0);
                    series->Add(0, 0);
                }
                if (random.bounded(3000) == 0)
                    series->markGap();
                distance = std::max(6, distance + int(random.bounded(41)) - 20);
                state.ODLEGLOSC = random.bounded(4000) == 0 ? distance + 1500 : distance;
                const quint32 event = clockEvents ? random.bounded(10'000) : 10'000;
                time = event == 0  ? 200 + int(random.bounded(1000))
                       : event < 5 ? time + 3000
                                   : time + (clockEvents ? 8 + int(random.bounded(5)) : 1);
                state.CZAS = time;
                const qint32 x = state.XX;
                state.appendSample();
                series->AddStored(x, state.samples(), state.T1);
            }
        });
    };
    QTest::newRow("recorded samples") << recorded(16, false) << false << XAxis::SampleNumber;
    QTest::newRow("recorded samples, zoomed") << recorded(16, false) << true << XAxis::SampleNumber;
    QTest::newRow("recorded samples, device time") << recorded(17, true) << false << XAxis::DeviceTime;
    QTest::newRow("recorded samples, device time, zoomed") << recorded(17, true) << true << XAxis::DeviceTime;
}

// The column-wise drawing must give exactly the picture of drawing each point and each joining line.
void ChartRenderingTest::matchesEveryPointDrawn() {
    QFETCH(Filler, fill);
    QFETCH(bool, zoom);
    QFETCH(XAxis, axis);

    ChartWidget chart;
    chart.resize(1032, 303);
    chart.setXAxis(axis);
    LineSeries *series = blueSeries(chart);
    fill(series);
    if (zoom) {
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        const QRect plot = chart.transform().plotRect();
        const QPoint from = plot.topLeft() + QPoint(plot.width() / 3, plot.height() / 4);
        const QPoint to = plot.topLeft() + QPoint(plot.width() / 2, plot.height() * 3 / 4);
        QTest::mousePress(&chart, Qt::LeftButton, {}, from);
        QTest::mouseMove(&chart, to);
        QTest::mouseRelease(&chart, Qt::LeftButton, {}, to);
        QVERIFY(chart.isZoomed());
        // The pointer goes, and with it the readout of the sample under it, which would hide some of the line.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&chart, &leave);
    }

    const QImage image = picture(chart);
    const ChartTransform t = chart.transform();
    const QImage reference = drawEveryPoint(*series, t, image.size(), axis);
    int bluePixels = 0;
    int differing = 0;
    for (int y = t.plotRect().top(); y <= t.plotRect().bottom(); ++y) {
        for (int x = t.plotRect().left(); x <= t.plotRect().right(); ++x) {
            const bool drawn = image.pixel(x, y) == kBlue;
            bluePixels += drawn;
            differing += drawn != (reference.pixel(x, y) == kBlue);
        }
    }
    QVERIFY(bluePixels > 0);
    QCOMPARE(differing, 0);
}

// Where the points on either side of a gap lie columns apart, no line joins them, and a mark in the gap colour
// stands between them; the line is drawn over the mark.
void ChartRenderingTest::gapBreaksTheLineAndIsMarked() {
    ChartWidget chart;
    chart.resize(600, 300);
    LineSeries *series = blueSeries(chart);
    series->Add(0, 0);
    series->Add(10, 10);
    series->markGap();
    series->markGap();
    series->Add(20, 0);
    series->Add(30, 10);
    QCOMPARE(series->gapStarts(), std::vector<qsizetype>{2});

    const QImage image = picture(chart);
    const ChartTransform t = chart.transform();
    const QRect &plot = t.plotRect();
    QVERIFY(crossesRow(image, pixelAt(t, 5, 5)));
    QVERIFY(crossesRow(image, pixelAt(t, 25, 5)));
    for (int x = int(t.column(11)); x <= int(t.column(19)); ++x) {
        for (int y = plot.top(); y <= plot.bottom(); ++y)
            QVERIFY2(!isBlue(image, QPoint(x, y)), qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
    }
    const int markColumn = int(t.column(15));
    int marked = 0;
    for (int y = plot.top(); y <= plot.bottom(); ++y)
        marked += image.pixel(markColumn, y) == LineSeries::gapColor().rgb();
    QVERIFY2(marked > plot.height() / 3, qPrintable(QString::number(marked)));

    // Clear forgets the gap, and a gap marked on an empty series is no gap.
    series->Clear();
    series->markGap();
    series->Add(0, 0);
    series->Add(10, 10);
    QVERIFY(series->gapStarts().empty());
    QVERIFY(crossesRow(picture(chart), pixelAt(chart.transform(), 5, 5)));
}

// The frame lies one pixel outside the plot all round; each tick has a grid line across the plot, under the series,
// a mark outside the frame and a label beside the mark.
void ChartRenderingTest::axesFrameThePlotWithGridAndTicks() {
    ChartWidget chart;
    chart.resize(600, 300);
    LineSeries *series = blueSeries(chart);
    series->Add(0, 0);
    series->Add(1000, 0);
    const QImage image = picture(chart);
    const ChartTransform t = chart.transform();
    const QRect plot = t.plotRect();
    const QRect frame = plot.adjusted(-1, -1, 1, 1);
    const QRgb axis = chart.palette().windowText().color().rgb();
    const QRgb grid = qRgb(220, 220, 220);
    const QRgb background = chart.palette().window().color().rgb();

    int wrongFrame = 0;
    for (int x = frame.left(); x <= frame.right(); ++x)
        wrongFrame += (image.pixel(x, frame.top()) != axis) + (image.pixel(x, frame.bottom()) != axis);
    for (int y = frame.top(); y <= frame.bottom(); ++y)
        wrongFrame += (image.pixel(frame.left(), y) != axis) + (image.pixel(frame.right(), y) != axis);
    QCOMPARE(wrongFrame, 0);

    const auto gridOrSeries = [&](int x, int y) { return image.pixel(x, y) == grid || isBlue(image, QPoint(x, y)); };
    const AxisTicks xTicks = chart.xTicks();
    QVERIFY(xTicks.values.size() >= 2);
    for (const double value : xTicks.values) {
        const int x = int(t.column(value));
        for (int y = plot.top(); y <= plot.bottom(); ++y)
            QVERIFY2(gridOrSeries(x, y), qPrintable(QStringLiteral("x tick %1, row %2").arg(value).arg(y)));
        QCOMPARE(image.pixel(x, frame.bottom() + 1), axis);
        // Below the mark, the label: in the axis colour itself where text is drawn without antialiasing.
        int labelTop = frame.bottom() + 1;
        while (labelTop < image.height() && image.pixel(x, labelTop) == axis)
            ++labelTop;
        int labelPixels = 0;
        for (int y = labelTop; y < image.height(); ++y) {
            for (int dx = -20; dx <= 20; ++dx)
                labelPixels += image.valid(x + dx, y) && image.pixel(x + dx, y) != background;
        }
        QVERIFY2(labelPixels > 0, qPrintable(QStringLiteral("no label under x tick %1").arg(value)));
    }
    // Between two ticks no mark hangs under the frame.
    const int between = int(t.column((xTicks.values[0] + xTicks.values[1]) / 2));
    QCOMPARE(image.pixel(between, frame.bottom() + 1), background);

    int yGridRows = 0;
    for (int y = plot.top(); y <= plot.bottom(); ++y) {
        bool across = true;
        for (int x = plot.left(); x <= plot.right() && across; ++x)
            across = gridOrSeries(x, y);
        if (!across)
            continue;
        ++yGridRows;
        QCOMPARE(image.pixel(frame.left() - 1, y), axis);
    }
    QVERIFY(yGridRows >= 2);
}

// On a high-density device the frame, the grid lines and the series' line keep the width of one device pixel, as
// cosmetic lines do.
void ChartRenderingTest::linesStayOneDevicePixelWideOnHighDensity() {
    ChartWidget chart;
    chart.resize(600, 300);
    LineSeries *series = blueSeries(chart);
    // A few points to each column: the line is drawn as column spans.
    for (int i = 0; i <= 2000; ++i)
        series->Add(i, 0);
    QImage image(chart.size() * 2, QImage::Format_RGB32);
    image.setDevicePixelRatio(2);
    image.fill(Qt::white);
    chart.render(&image);
    const ChartTransform t = chart.transform();
    const QRect frame = t.plotRect().adjusted(-1, -1, 1, 1);
    const QRgb axis = chart.palette().windowText().color().rgb();
    const QRgb grid = qRgb(220, 220, 220);

    // Pixels of one colour among the device pixels within a few of `at`, along a row or a column.
    const auto countAround = [&](QPoint at, QPoint step, QRgb colour) {
        int count = 0;
        for (int k = -3; k <= 3; ++k)
            count += image.pixel(at + k * step) == colour;
        return count;
    };
    // Between two y ticks, so that no tick mark or grid line runs along it.
    const int row = 2 * int(t.row(0.25));
    QCOMPARE(countAround(QPoint(2 * frame.left(), row), QPoint(1, 0), axis), 1);
    QCOMPARE(countAround(QPoint(2 * frame.right(), row), QPoint(1, 0), axis), 1);
    const double tick = chart.xTicks().values.at(1);
    QCOMPARE(countAround(QPoint(2 * int(t.column(tick)), row), QPoint(1, 0), grid), 1);
    QCOMPARE(countAround(QPoint(2 * int(t.column(tick / 2)), 2 * int(t.row(0))), QPoint(0, 1), kBlue), 1);
}

QTEST_MAIN(ChartRenderingTest)
#include "tst_chart_rendering.moc"
