// The integrity figures and the elapsed device time of recordings whose device clock runs steadily, jitters, skips,
// restarts, wraps, repeats itself or changes its rate; and the line that tells the figures.
#include "integrity_line.h"
#include "recording_integrity.h"
#include "recording_state.h"

#include <QTest>

#include <optional>

namespace {

using Times = QList<qint32>;

// Device times from `first` on, one per step, the steps taken in turn from `steps`.
Times clock(qint32 first, qsizetype count, const QList<qint32> &steps) {
    // The first time takes no step, so `count` times use `count` - 1 steps: clock(1000, 4, {0,
    // 10}) gives 1000, 1000, 1010, 1010.
    Times times{first};
    for (qsizetype i = 1; i < count; ++i)
        times.append(times.constLast() + steps[(i - 1) % steps.size()]);
    return times;
}

Times steady(qint32 first, qsizetype count, qint32 step = 10) {
    return clock(first, count, {step});
}

// Goes on from the last time with a step of `step` and then `count` - 1 steady steps.
Times after(const Times &before, qint32 step, qsizetype count, qint32 steadyStep = 10) {
    // `before` must not be empty, as its last time is the starting point. The time reached by
    // `step` is the first of the `count` new ones, so a count of 1 adds that time alone.
    return before + steady(before.constLast() + step, count, steadyStep);
}

// Sets the fields a sample is made from and appends it, once per time. The distance stays at 100,
// as only the times matter to these figures.
void record(RecordingState &state, const Times &times) {
    for (const qint32 time : times) {
        state.CZAS = time;
        state.ODLEGLOSC = 100;
        QCOMPARE(state.appendSample(), RecordingState::Append::Stored);
    }
}

} // namespace

class RecordingIntegrityTest : public QObject {
    Q_OBJECT
private slots:
    void countsFromTheDeviceClock_data();
    void countsFromTheDeviceClock();
    void startsAgainWithTheRecording();
    void writesTheFiguresAsOneLine_data();
    void writesTheFiguresAsOneLine();
};

void RecordingIntegrityTest::countsFromTheDeviceClock_data() {
    QTest::addColumn<Times>("times");
    QTest::addColumn<qint64>("gaps");
    QTest::addColumn<qint64>("missed");
    QTest::addColumn<qint64>("longestGapMs");
    QTest::addColumn<qint64>("restarts");
    QTest::addColumn<qint64>("lastElapsedMs");
    QTest::addColumn<double>("framesPerSecond");

    // 100 frames a second; the rate counts the frames of the last 5 s of the clock.
    const QList<qint32> jitter{8, 12, 9, 11, 10};
    QTest::newRow("steady") << steady(1000, 1000) << 0LL << 0LL << 0LL << 0LL << 9990LL << 100.0;
    QTest::newRow("jitter of 20 %") << clock(1000, 1000, jitter) << 0LL << 0LL << 0LL << 0LL << 9990LL << 100.0;
    // A step of 510 ms where 10 ms is usual leaves out 510 / 10 - 1 = 50 frames. The elapsed time
    // is 2990 + 510 + 5990 = 9490 ms; the gap lies before the last 5 s, so the rate stays at 100.
    QTest::newRow("one gap") << after(steady(1000, 300), 510, 600) << 1LL << 50LL << 510LL << 0LL << 9490LL << 100.0;
    // 300 jittered steps add up to 3000 ms, so the first part ends at 4000 and the jump to 4510 is
    // again 510 ms.
    QTest::newRow("one gap amid jitter") << clock(1000, 301, jitter) + clock(4510, 600, jitter) << 1LL << 50LL << 510LL
                                         << 0LL << 9500LL << 100.0;
    // The gaps miss 30 / 10 - 1 = 2 and 1000 / 10 - 1 = 99 frames, 101 together, while the longest
    // is taken and not summed.
    QTest::newRow("two gaps of different length")
        << after(after(steady(1000, 300), 30, 300), 1000, 600) << 2LL << 101LL << 1000LL << 0LL << 13000LL << 100.0;
    // The step before the restart stands in for the time the device spent restarting.
    QTest::newRow("restart") << after(steady(50'000, 300), -51'990, 600) << 0LL << 0LL << 0LL << 1LL << 8990LL << 100.0;
    // The device clock falls from 52,990 to 1000, yet the elapsed time goes on from 2990 to 3000
    // ms, by the usual 10 ms.
    QTest::newRow("just after a restart")
        << after(steady(50'000, 300), -51'990, 1) << 0LL << 0LL << 0LL << 1LL << 3000LL << 100.0;
    // The gap is measured on the new clock: 2000 / 10 - 1 = 199 frames. The elapsed time is 2990 +
    // 10 + 2990 + 2000 + 5990 = 13,980 ms.
    QTest::newRow("restart, then a gap") << after(after(steady(50'000, 300), -51'990, 300), 2000, 600) << 1LL << 199LL
                                         << 2000LL << 1LL << 13980LL << 100.0;
    // The clock reaches 2,147,483,647 and goes on at 9. A step backwards counts as a restart
    // whatever its cause.
    QTest::newRow("wrap of a 31-bit counter")
        << after(steady(2'147'483'647 - 2990, 300), -2'147'483'638, 600) << 0LL << 0LL << 0LL << 1LL << 8990LL << 100.0;
    // Steps of 0 are neither gaps nor restarts. The clock covers less than 5 s, so the rate is
    // over all of it: 599 steps in 2990 ms, about 200.3 a second.
    QTest::newRow("each time twice") << clock(1000, 600, {0, 10}) << 0LL << 0LL << 0LL << 0LL << 2990LL
                                     << 599 * 1000.0 / 2990;
    // A device that changes to half its rate, or to twice it, leaves no gaps behind.
    QTest::newRow("rate halves") << after(steady(1000, 300), 20, 600, 20) << 0LL << 0LL << 0LL << 0LL << 14990LL
                                 << 50.0;
    // From 10 ms a step to 5 ms: 2990 + 5 + 1199 * 5 = 8990 ms.
    QTest::newRow("rate doubles") << after(steady(1000, 300), 5, 1200, 5) << 0LL << 0LL << 0LL << 0LL << 8990LL
                                  << 200.0;
    // A device silent for 4 s of the last 5 s: the rate is over the whole 5 s, not only over the samples in it.
    QTest::newRow("a second of samples after a silence")
        << after(steady(1000, 600), 4010, 100) << 1LL << 400LL << 4010LL << 0LL << 10990LL << 20.0;
    // A rate needs time to pass between samples; -1 in this column stands for no rate at all.
    QTest::newRow("one sample") << Times{5000} << 0LL << 0LL << 0LL << 0LL << 0LL << -1.0;
    // The elapsed time of -1 is never compared, because the test returns early when there are no
    // times.
    QTest::newRow("nothing") << Times{} << 0LL << 0LL << 0LL << 0LL << -1LL << -1.0;
}

// The same figures whether the samples are recorded one by one or taken in afterwards from their block, as a
// recording read from a file is; the elapsed device time never decreases.
void RecordingIntegrityTest::countsFromTheDeviceClock() {
    QFETCH(Times, times);
    QFETCH(qint64, gaps);
    QFETCH(qint64, missed);
    QFETCH(qint64, longestGapMs);
    QFETCH(qint64, restarts);
    QFETCH(qint64, lastElapsedMs);
    QFETCH(double, framesPerSecond);

    RecordingState state;
    record(state, times);
    const IntegrityFigures figures = state.integrity().figures();
    QCOMPARE(figures.samples, times.size());
    QCOMPARE(figures.gaps, gaps);
    QCOMPARE(figures.framesMissed, missed);
    QCOMPARE(figures.longestGapMs, longestGapMs);
    QCOMPARE(figures.restarts, restarts);
    QCOMPARE(figures.deviceLosses, 0);
    QCOMPARE(figures.rejectedReads, 0);
    QCOMPARE(figures.framesPerSecond.has_value(), framesPerSecond >= 0);
    if (figures.framesPerSecond)
        QVERIFY2(qAbs(*figures.framesPerSecond - framesPerSecond) < 0.05,
                 qPrintable(QString::number(*figures.framesPerSecond)));
    // The second way to the figures: worked out from the stored block alone, and equal in every
    // field that the comparison covers.
    QCOMPARE(RecordingIntegrity::over(state.samples(), state.T1).figures(), figures);

    if (times.isEmpty())
        return;
    const std::shared_ptr<const SampleBlock> block = state.samples();
    // Samples are numbered from 1, and the elapsed time starts at 0 whatever the device clock
    // showed first.
    QCOMPARE(block->elapsedMs(1), 0);
    for (qint32 sample = 2; sample <= state.T1; ++sample)
        QVERIFY2(block->elapsedMs(sample) >= block->elapsedMs(sample - 1), qPrintable(QString::number(sample)));
    QCOMPARE(block->elapsedMs(state.T1), lastElapsedMs);
}

void RecordingIntegrityTest::startsAgainWithTheRecording() {
    RecordingState state;
    // The times run from 1000 to 1990, jump to 2500, reach 3490 and fall to -1510: one gap and one
    // restart.
    record(state, after(after(steady(1000, 100), 510, 100), -5000, 100));
    state.countDeviceLoss();
    state.countRejectedRead();
    state.countRejectedRead();
    IntegrityFigures figures = state.integrity().figures();
    QCOMPARE(figures.gaps, 1);
    QCOMPARE(figures.restarts, 1);
    QCOMPARE(figures.deviceLosses, 1);
    QCOMPARE(figures.rejectedReads, 2);

    state.reset();
    QCOMPARE(state.integrity().figures(), IntegrityFigures{});
    // Elapsed time counts from the first sample after the reset: 7020 - 7000 = 20 ms, with nothing
    // carried over from the earlier times.
    record(state, steady(7000, 3));
    figures = state.integrity().figures();
    QCOMPARE(figures.samples, 3);
    QCOMPARE(figures.restarts, 0);
    QCOMPARE(state.samples()->elapsedMs(3), 20);
}

void RecordingIntegrityTest::writesTheFiguresAsOneLine_data() {
    QTest::addColumn<IntegrityFigures>("figures");
    QTest::addColumn<QString>("line");

    // Without a rate a dash takes its place, and without gaps the brackets with missed frames and
    // longest gap are left out.
    QTest::newRow("nothing yet") << IntegrityFigures{}
                                 << QStringLiteral("0 samples · – frames/s · 0 gaps · 0 restarts · 0 device losses · "
                                                   "0 rejected reads");
    // A count of 1 takes the singular throughout. 65,000 ms is written as minutes and seconds,
    // 1:05, and 7.26 is rounded to 7.3.
    QTest::newRow("one of each") << IntegrityFigures{1, 7.26, 1, 1, 65'000, 1, 1, 1}
                                 << QStringLiteral("1 sample · 7.3 frames/s · 1 gap (1 frame missed, longest 1:05) · "
                                                   "1 restart · 1 device loss · 1 rejected read");
    QTest::newRow("thousands, a short gap") << IntegrityFigures{12'345, 100.0, 1, 50, 510, 1, 0, 0}
                                            << QStringLiteral("12,345 samples · 100.0 frames/s · 1 gap (50 frames "
                                                              "missed, longest 510 ms) · 1 restart · 0 device losses "
                                                              "· 0 rejected reads");
    QTest::newRow("a fast device's gap") << IntegrityFigures{2'000, 500.0, 1, 1, 4, 0, 0, 0}
                                         << QStringLiteral("2,000 samples · 500.0 frames/s · 1 gap (1 frame missed, "
                                                           "longest 4 ms) · 0 restarts · 0 device losses · 0 rejected "
                                                           "reads");
    // 1000 ms is where the length changes from whole milliseconds to seconds with two decimals.
    QTest::newRow("a gap of a second") << IntegrityFigures{2'000, 500.0, 1, 499, 1'000, 0, 0, 0}
                                       << QStringLiteral("2,000 samples · 500.0 frames/s · 1 gap (499 frames missed, "
                                                         "longest 1.00 s) · 0 restarts · 0 device losses · 0 rejected "
                                                         "reads");
    // 3,723,000 ms is 1 h, 2 min and 3 s. Counts get thousands separators, but the rate does not:
    // 999.95 rounds up to 1000.0.
    QTest::newRow("a gap of hours") << IntegrityFigures{9'999'000, 999.95, 3, 3'723'456, 3'723'000, 2, 4, 1'234}
                                    << QStringLiteral("9,999,000 samples · 1000.0 frames/s · 3 gaps (3,723,456 frames "
                                                      "missed, longest 1:02:03) · 2 restarts · 4 device losses · "
                                                      "1,234 rejected reads");
}

void RecordingIntegrityTest::writesTheFiguresAsOneLine() {
    QFETCH(IntegrityFigures, figures);
    QFETCH(QString, line);
    QCOMPARE(integrityLine(figures), line);
}

QTEST_MAIN(RecordingIntegrityTest)
#include "tst_recording_integrity.moc"
