// A series that refers to a recording's samples holds exactly the points it was given, as a series that copies every
// point does, whatever else is added, cleared or recorded in between; only the points added as copies cost memory of
// their own; and it lets go of a recording once cleared.
#include "chart_series.h"
#include "recording_state.h"

#include <QTest>

#include <cmath>
#include <cstring>
#include <functional>

namespace {

// Two series fed the same points: one refers to the recording's samples as the chart window's series does, the other
// keeps a copy of every point.
class TwinSeries {
public:
    RecordingState state;
    LineSeries shared{[] {}};
    LineSeries copied{[] {}};
    // Points added as copies to the shared series since it was last cleared.
    qsizetype copies = 0;

    // A sample stored and plotted as the main window does it.
    void record(qint32 distance) {
        const qint32 x = state.XX;
        store(distance);
        shared.AddStored(x, state.samples(), state.T1);
        copied.Add(x, distance);
    }
    // Samples stored, then plotted all at once as the main window plots a file it opened.
    void open(const std::vector<qint32> &distances) {
        const qint32 first = state.T1 + 1;
        const qint32 x = state.XX;
        for (const qint32 distance : distances)
            store(distance);
        shared.AddStored(x, state.samples(), first, qint32(distances.size()));
        for (std::size_t i = 0; i < distances.size(); ++i)
            copied.Add(x + double(i), distances[i]);
    }
    // A sample stored but not plotted.
    void store(qint32 distance) {
        state.CZAS = 1000 + state.T1;
        state.ODLEGLOSC = distance;
        state.appendSample();
    }
    void add(double x, double y) {
        shared.Add(x, y);
        copied.Add(x, y);
        ++copies;
    }
    void clear() {
        shared.Clear();
        copied.Clear();
        copies = 0;
    }
    void markGap() {
        shared.markGap();
        copied.markGap();
    }
    void seed() {
        clear();
        add(50, 0);
        add(0, 0);
    }
};

using Script = std::function<void(TwinSeries &)>;

bool sameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

class ChartSeriesTest : public QObject {
    Q_OBJECT
private slots:
    void sharedPointsReadBackAsAdded_data();
    void sharedPointsReadBackAsAdded();
    void clearLetsGoOfTheRecording();
    void findsTheNearestStoredSample_data();
    void findsTheNearestStoredSample();
};

void ChartSeriesTest::sharedPointsReadBackAsAdded_data() {
    QTest::addColumn<Script>("script");

    QTest::newRow("seeds, then a recording") << Script([](TwinSeries &t) {
        t.seed();
        for (int k = 0; k < 5000; ++k)
            t.record(100 + k * 7 % 300);
    });
    QTest::newRow("chart closed and seeded again during a recording") << Script([](TwinSeries &t) {
        t.seed();
        for (int k = 0; k < 300; ++k)
            t.record(200 + k % 50);
        t.seed();
        for (int k = 0; k < 300; ++k)
            t.record(900 - k % 70);
    });
    QTest::newRow("Start: a new recording after the old one") << Script([](TwinSeries &t) {
        t.seed();
        for (int k = 0; k < 200; ++k)
            t.record(300 + k);
        t.state.reset();
        t.clear();
        t.add(0, 0);
        for (int k = 0; k < 200; ++k)
            t.record(600 - k);
    });
    QTest::newRow("gaps in a recording") << Script([](TwinSeries &t) {
        for (int k = 0; k < 1000; ++k) {
            if (k % 97 == 0)
                t.markGap();
            t.record(50 + k % 13);
        }
    });
    QTest::newRow("other points between the samples") << Script([](TwinSeries &t) {
        for (int k = 0; k < 1000; ++k) {
            t.record(400 + k % 90);
            if (k % 10 == 3) // the newest distance again, at the next x: a copy all the same
                t.add(t.state.XX, 400 + k % 90);
            if (k % 25 == 7) // far to the left
                t.add(-5, 400 + k % 90);
            if (k % 40 == 11) // a value the store never held
                t.add(t.state.XX - 0.5, 12.25);
            if (k % 50 == 13) // zeros with a sign
                t.add(-0.0, -0.0);
        }
    });
    QTest::newRow("a file opened, then more recorded") << Script([](TwinSeries &t) {
        t.clear();
        std::vector<qint32> distances;
        for (int k = 0; k < 5000; ++k)
            distances.push_back(300 + k * 13 % 977);
        t.open(distances);
        t.markGap();
        for (int k = 0; k < 100; ++k)
            t.record(50 + k);
    });
    QTest::newRow("samples stored but not plotted") << Script([](TwinSeries &t) {
        for (int k = 0; k < 300; ++k) {
            t.record(250 + k);
            if (k % 7 == 0)
                t.store(999);
        }
    });
}

void ChartSeriesTest::sharedPointsReadBackAsAdded() {
    QFETCH(Script, script);
    TwinSeries twin;
    script(twin);

    QCOMPARE(twin.shared.count(), twin.copied.count());
    for (qsizetype i = 0; i < twin.copied.count(); ++i) {
        QVERIFY2(sameBits(twin.shared.x(i), twin.copied.x(i)) && sameBits(twin.shared.y(i), twin.copied.y(i)),
                 qPrintable(QStringLiteral("point %1: (%2, %3) for (%4, %5)")
                                .arg(i)
                                .arg(twin.shared.x(i))
                                .arg(twin.shared.y(i))
                                .arg(twin.copied.x(i))
                                .arg(twin.copied.y(i))));
    }
    QCOMPARE(twin.shared.bounds().has_value(), twin.copied.bounds().has_value());
    if (twin.copied.bounds())
        QCOMPARE(*twin.shared.bounds(), *twin.copied.bounds());
    QCOMPARE(twin.shared.gapStarts(), twin.copied.gapStarts());
    // The recorded samples are referred to, not copied.
    QCOMPARE(twin.shared.copiedCount(), twin.copies);
}

// A cleared series holds no recording: the samples of one that was replaced (Start, Clear) are freed with it.
void ChartSeriesTest::clearLetsGoOfTheRecording() {
    TwinSeries twin;
    for (int k = 0; k < 100; ++k)
        twin.record(100 + k);
    const std::weak_ptr<const SampleBlock> first = twin.state.samples();
    // The series refers to the block instead of copying from it.
    QVERIFY(first.use_count() > 1);

    twin.state.reset();
    QVERIFY(!first.expired());
    twin.clear();
    twin.add(0, 0);
    QVERIFY(first.expired());
}

void ChartSeriesTest::findsTheNearestStoredSample_data() {
    QTest::addColumn<XAxis>("axis");
    QTest::addColumn<double>("x");
    QTest::addColumn<qint32>("sample");

    // Samples 1 to 7 at x 0 to 6, at 0, 0.01, 0.02, 0.52, 0.53, 0.54 and 0.55 s of device time.
    QTest::newRow("sample number") << XAxis::SampleNumber << 2.4 << 3;
    QTest::newRow("sample number, halfway") << XAxis::SampleNumber << 2.5 << 3;
    QTest::newRow("sample number, left of all") << XAxis::SampleNumber << -10.0 << 1;
    QTest::newRow("sample number, right of all") << XAxis::SampleNumber << 100.0 << 7;
    QTest::newRow("device time, in the gap, nearer before") << XAxis::DeviceTime << 0.26 << 3;
    QTest::newRow("device time, in the gap, nearer after") << XAxis::DeviceTime << 0.30 << 4;
    QTest::newRow("device time, about the restart") << XAxis::DeviceTime << 0.536 << 6;
    QTest::newRow("device time, left of all") << XAxis::DeviceTime << -1.0 << 1;
    QTest::newRow("device time, right of all") << XAxis::DeviceTime << 99.0 << 7;
}

// The lookup behind the chart's readout, past the seed points, which are no samples.
void ChartSeriesTest::findsTheNearestStoredSample() {
    QFETCH(XAxis, axis);
    QFETCH(double, x);
    QFETCH(qint32, sample);

    TwinSeries twin;
    twin.seed();
    for (const qint32 time : {1000, 1010, 1020, 1520, 1530, 200, 210}) {
        const qint32 at = twin.state.XX;
        twin.state.CZAS = time;
        twin.state.ODLEGLOSC = 100 + time;
        twin.state.appendSample();
        twin.shared.AddStored(at, twin.state.samples(), twin.state.T1);
    }
    QVERIFY(!twin.copied.nearestStored(x, axis));
    const std::optional<qsizetype> nearest = twin.shared.nearestStored(x, axis);
    QVERIFY(nearest);
    QCOMPARE(twin.shared.storedSample(*nearest)->sample, sample);
    QCOMPARE(twin.shared.xOn(XAxis::SampleNumber, *nearest), sample - 1);
}

QTEST_APPLESS_MAIN(ChartSeriesTest)
#include "tst_chart_series.moc"
