/*
 * Checks the chart window as a user would meet it: hidden and seeded after construction, hidden
 * and seeded again after closing, and laid out anew on resizing. Every test builds its own TForm2
 * on the stack, so nothing carries over between tests or data rows. The tests reach the series
 * directly on the form, but find the chart and the label by object name, so renaming those
 * children breaks the lookups.
 */
#include "chart_widget.h"
#include "tform2.h"

#include <QLabel>
#include <QPointer>
#include <QTest>

class ChartWindowTest : public QObject {
    Q_OBJECT
private slots:
    void createsHiddenWithSeedLine();
    void closingHidesAndSeedsAgain();
    void keepsFiftyPixelsLeftOfChart_data();
    void keepsFiftyPixelsLeftOfChart();
};

namespace {

using Points = QList<QPointF>;

Points pointsOf(const ChartSeries *series) {
    Points points;
    for (qsizetype i = 0; i < series->count(); ++i)
        points.append(QPointF(series->x(i), series->y(i)));
    return points;
}

// The order counts, since lists are compared element by element: the series must hand points back
// as they were added, not sorted by x.
const Points kSeeds{{50, 0}, {0, 0}};

} // namespace

void ChartWindowTest::createsHiddenWithSeedLine() {
    TForm2 form;
    QVERIFY(!form.isVisible());
    QCOMPARE(form.windowTitle(), QStringLiteral("Form2"));
    QCOMPARE(form.geometry(), QRect(685, 189, 1032, 303));

    QCOMPARE(pointsOf(form.Chart1LineSeries1), kSeeds);
    QCOMPARE(form.Chart1LineSeries1->lineColor(), QColor(0, 0, 255));
    QVERIFY(form.Chart1LineSeries1->markersVisible());
    QCOMPARE(form.Chart1LineSeries2->count(), 0);
    QVERIFY(!form.Chart1LineSeries2->markersVisible());
    QCOMPARE(form.Chart1BarSeries1->count(), 0);
    QCOMPARE(form.Chart1BarSeries1->fillColor(), QColor(255, 0, 0));

    const auto *chart = form.findChild<ChartWidget *>(QStringLiteral("Chart1"));
    QVERIFY(chart);
    // The x range 0 to 50 comes from the two seeds. Both have y 0, and the expected y range is -1
    // to 1 instead of one with no height.
    QCOMPARE(chart->fullRange(), (ChartRange{0, 50, -1, 1}));
}

void ChartWindowTest::closingHidesAndSeedsAgain() {
    TForm2 form;
    // The guard turns null if closing destroys the form, which on a stack object would lead to a
    // second destruction.
    QPointer<TForm2> alive(&form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    for (int x = 0; x < 5; ++x)
        form.Chart1LineSeries1->Add(x, 100 + x);
    // Two seeds plus the five points just added.
    QCOMPARE(form.Chart1LineSeries1->count(), 7);

    QVERIFY(form.close());
    QVERIFY(alive);
    QVERIFY(!form.isVisible());
    QCOMPARE(pointsOf(form.Chart1LineSeries1), kSeeds);

    // Points appended while hidden are there when the window is shown again.
    form.Chart1LineSeries1->Add(5, 105);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(pointsOf(form.Chart1LineSeries1), (Points{{50, 0}, {0, 0}, {5, 105}}));
}

void ChartWindowTest::keepsFiftyPixelsLeftOfChart_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("chart");

    QTest::newRow("as designed") << QSize(1032, 303) << QRect(50, 0, 982, 303);
    QTest::newRow("wider and lower") << QSize(1232, 200) << QRect(50, 0, 1182, 200);
    QTest::newRow("exactly the strip") << QSize(50, 120) << QRect(50, 0, 0, 120);
    // The strip takes at most the window's width: at 30 pixels the chart starts at x 30, not 50,
    // and its width stays 0 instead of becoming -20.
    QTest::newRow("narrower than the strip") << QSize(30, 120) << QRect(30, 0, 0, 120);
}

void ChartWindowTest::keepsFiftyPixelsLeftOfChart() {
    QFETCH(QSize, size);
    QFETCH(QRect, chart);

    TForm2 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const auto *chart1 = form.findChild<ChartWidget *>(QStringLiteral("Chart1"));
    QCOMPARE(chart1->geometry(), QRect(50, 0, 982, 303));

    form.resize(size);
    // The window system may apply a resize later, so the size is polled before the geometry that
    // depends on it is compared.
    QTRY_COMPARE(form.size(), size);
    QCOMPARE(chart1->geometry(), chart);
    // The integrity line lies over the chart's top edge, above its plot.
    const auto *line = form.findChild<QLabel *>(QStringLiteral("IntegrityLine"));
    QCOMPARE(line->geometry(), QRect(chart.topLeft(), QSize(chart.width(), line->sizeHint().height())));
    // QRect::bottom() is the last pixel row inside the label, hence the strict comparison.
    QVERIFY(chart1->transform().plotRect().top() > line->geometry().bottom());
}

QTEST_MAIN(ChartWindowTest)
#include "tst_chart_window.moc"
