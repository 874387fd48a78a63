#include "chart_widget.h"

#include <QPainter>
#include <QRandomGenerator>
#include <QTest>

#include <functional>

class ChartRenderingTest : public QObject {
    Q_OBJECT
private slots:
    void keepsEverySpikeOfMillionPoints();
    void joinsPointsInStoredOrder();
    void matchesEveryPointDrawn_data();
    void matchesEveryPointDrawn();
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

// The reference picture: every point as a pixel, and a line from each point to the next, one call each.
QImage drawEveryPoint(const LineSeries &series, const ChartTransform &t, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setClipRect(t.plotRect());
    QPen pen(QColor(kBlue), 1, Qt::SolidLine, Qt::SquareCap);
    pen.setCosmetic(true);
    painter.setPen(pen);
    QPoint previous;
    for (qsizetype i = 0; i < series.count(); ++i) {
        const QPoint p = pixelAt(t, series.x(i), series.y(i));
        painter.drawPoint(p);
        if (i > 0)
            painter.drawLine(previous, p);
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
    const QPoint middle = pixelAt(t, 5, 5);
    QVERIFY(isBlue(image, middle) || isBlue(image, middle + QPoint(0, 1)) || isBlue(image, middle - QPoint(0, 1)));
    QVERIFY(!isBlue(image, pixelAt(t, 0, 5)));
    QVERIFY(isBlue(image, pixelAt(t, 5, 10)));
}

void ChartRenderingTest::matchesEveryPointDrawn_data() {
    QTest::addColumn<Filler>("fill");
    QTest::addColumn<bool>("zoom");

    const Filler randomWalk = [](LineSeries *series) {
        QRandomGenerator random(11);
        double y = 0;
        for (int i = 0; i < 200'000; ++i) {
            y += random.bounded(21) - 10;
            series->Add(i, random.bounded(5000) == 0 ? y + 3000 : y);
        }
    };
    QTest::newRow("random walk") << randomWalk << false;
    QTest::newRow("random walk, zoomed") << randomWalk << true;
    QTest::newRow("x jumping back") << Filler([](LineSeries *series) {
        QRandomGenerator random(12);
        double x = 0;
        for (int i = 0; i < 200'000; ++i) {
            x = random.bounded(20'000) == 0 ? random.bounded(100'000) : x + random.bounded(3);
            series->Add(x, random.bounded(1000));
        }
    }) << false;
    QTest::newRow("fewer points than columns") << Filler([](LineSeries *series) {
        QRandomGenerator random(13);
        for (int i = 0; i < 300; ++i)
            series->Add(i * 1.7 + random.generateDouble(), random.generateDouble() * 50);
    }) << false;
    QTest::newRow("runs of equal x") << Filler([](LineSeries *series) {
        QRandomGenerator random(14);
        for (int i = 0; i < 200'000; ++i)
            series->Add(i / 7, random.bounded(100));
    }) << false;
    QTest::newRow("seeds then samples") << Filler([](LineSeries *series) {
        series->Add(50, 0);
        series->Add(0, 0);
        for (int i = 0; i < 5000; ++i)
            series->Add(i, 100 + i % 37);
    }) << false;
}

// The column-wise drawing must give exactly the picture of drawing each point and each joining line.
void ChartRenderingTest::matchesEveryPointDrawn() {
    QFETCH(Filler, fill);
    QFETCH(bool, zoom);

    ChartWidget chart;
    chart.resize(1032, 303);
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
    }

    const QImage image = picture(chart);
    const ChartTransform t = chart.transform();
    const QImage reference = drawEveryPoint(*series, t, image.size());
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

QTEST_MAIN(ChartRenderingTest)
#include "tst_chart_rendering.moc"
