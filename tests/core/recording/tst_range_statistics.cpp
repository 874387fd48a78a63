// The statistics of a range of a recording, from the summaries kept beside its samples, against a two-pass reference
// in double precision over the same samples.
#include "range_statistics.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

// How a recording's device times and distances run.
enum class Pattern {
    // A device 10 ms a sample, with a little jitter, and distances that wander.
    Wandering,
    Constant,
    // Times and distances at the ends of their range: the clock runs back every other sample.
    Int32Limits,
    // The device restarts every 700 samples, its clock back at 1000 ms.
    Restarting,
};

// A distance that wanders by up to ±10 a sample, the same for every run.
qint32 wandering(qint32 k) {
    return 2000 + qint32((quint32(k) * 2654435761u) % 997u) - qint32((quint32(k) * 40503u) % 1013u) + k / 5000;
}

std::pair<qint32, qint32> sampleOf(Pattern pattern, qint32 k) {
    constexpr qint32 lowest = std::numeric_limits<qint32>::min();
    constexpr qint32 highest = std::numeric_limits<qint32>::max();
    switch (pattern) {
    case Pattern::Wandering:
        return {1000 + 10 * k + k % 3, wandering(k)};
    case Pattern::Constant:
        return {5000 + 3 * k, highest};
    case Pattern::Int32Limits:
        return {k % 2 ? highest : lowest, k % 3 == 0 ? lowest : highest - k % 5};
    case Pattern::Restarting:
        return {1000 + 10 * (k % 700), wandering(k)};
    }
    return {};
}

std::shared_ptr<SampleBlock> recorded(Pattern pattern, qint32 count) {
    auto block = std::make_shared<SampleBlock>(count);
    for (qint32 k = 0; k < count; ++k) {
        const auto [time, distance] = sampleOf(pattern, k);
        block->append(time, distance);
    }
    return block;
}

// A sum with its rounding errors carried along (Neumaier), so that the reference's own error stays far below the
// tolerance even over ten million terms.
class CarefulSum {
public:
    void add(double value) {
        const double sum = m_sum + value;
        m_carried += std::abs(m_sum) >= std::abs(value) ? (m_sum - sum) + value : (value - sum) + m_sum;
        m_sum = sum;
    }
    double value() const { return m_sum + m_carried; }

private:
    double m_sum = 0;
    double m_carried = 0;
};

// Two passes: the means first, then the squares and products of what lies off them.
RangeStatistics reference(const SampleBlock &block, qint32 first, qint32 last) {
    RangeStatistics r;
    r.first = first;
    r.last = last;
    r.count = last - first + 1;
    const double n = double(r.count);
    CarefulSum distances, times;
    r.minimum = r.maximum = block.distances(first, 1)[0];
    r.minimumSample = r.maximumSample = first;
    for (qint32 k = first; k <= last; ++k) {
        const qint32 y = block.distances(k, 1)[0];
        distances.add(y);
        times.add(double(block.elapsedMs(k)));
        if (y < r.minimum) {
            r.minimum = y;
            r.minimumSample = k;
        }
        if (y > r.maximum) {
            r.maximum = y;
            r.maximumSample = k;
        }
    }
    r.mean = distances.value() / n;
    const double meanTime = times.value() / n;
    CarefulSum squares, timeSquares, products;
    for (qint32 k = first; k <= last; ++k) {
        const double dy = block.distances(k, 1)[0] - r.mean;
        const double dt = double(block.elapsedMs(k)) - meanTime;
        squares.add(dy * dy);
        timeSquares.add(dt * dt);
        products.add(dt * dy);
    }
    if (r.count > 1)
        r.standardDeviation = std::sqrt(squares.value() / (n - 1));
    if (timeSquares.value() > 0)
        r.slopePerSecond = 1000 * products.value() / timeSquares.value();
    return r;
}

bool near(double actual, double expected) {
    return actual == expected || std::abs(actual - expected) <= 1e-12 * std::abs(expected);
}

QString compared(const char *figure, double actual, double expected) {
    return QStringLiteral("%1: %2, expected %3")
        .arg(QLatin1String(figure))
        .arg(actual, 0, 'g', 17)
        .arg(expected, 0, 'g', 17);
}

} // namespace

Q_DECLARE_METATYPE(Pattern)

class RangeStatisticsTest : public QObject {
    Q_OBJECT
private slots:
    void matchesTwoPassReference_data();
    void matchesTwoPassReference();
};

void RangeStatisticsTest::matchesTwoPassReference_data() {
    QTest::addColumn<Pattern>("pattern");
    QTest::addColumn<qint32>("stored");
    QTest::addColumn<qint32>("first");
    QTest::addColumn<qint32>("last");

    constexpr qint32 block = SampleSummaries::blockSize;
    constexpr qint32 group = SampleSummaries::blockSize * SampleSummaries::groupSize;
    QTest::newRow("one sample") << Pattern::Wandering << 10 << 5 << 5;
    QTest::newRow("two samples") << Pattern::Wandering << 10 << 3 << 4;
    QTest::newRow("a whole summary block") << Pattern::Wandering << 3 * block << block + 1 << 2 * block;
    QTest::newRow("across block edges") << Pattern::Wandering << 5 * block << block - 24 << 3 * block + 52;
    QTest::newRow("across group edges") << Pattern::Wandering << 3 * group + 7 << group - 3000 << 3 * group + 7;
    QTest::newRow("the first sample to a block's end") << Pattern::Wandering << 2 * block << 1 << block;
    QTest::newRow("the full store") << Pattern::Wandering << SampleBlock::storeCapacity << 1
                                    << SampleBlock::storeCapacity;
    QTest::newRow("constant values") << Pattern::Constant << 3 * group << 17 << 3 * group - 5;
    QTest::newRow("values at the int32 limits") << Pattern::Int32Limits << 5 * block << 2 << 5 * block;
    QTest::newRow("a device clock that restarts") << Pattern::Restarting << 2 * group << 650 << 2 * group - 100;
}

void RangeStatisticsTest::matchesTwoPassReference() {
    QFETCH(Pattern, pattern);
    QFETCH(qint32, stored);
    QFETCH(qint32, first);
    QFETCH(qint32, last);

    const std::shared_ptr<SampleBlock> block = recorded(pattern, stored);
    const RangeStatistics actual = rangeStatistics(*block, first, last);
    const RangeStatistics expected = reference(*block, first, last);

    QCOMPARE(actual.first, first);
    QCOMPARE(actual.last, last);
    QCOMPARE(actual.count, expected.count);
    QCOMPARE(actual.minimum, expected.minimum);
    QCOMPARE(actual.minimumSample, expected.minimumSample);
    QCOMPARE(actual.maximum, expected.maximum);
    QCOMPARE(actual.maximumSample, expected.maximumSample);
    QVERIFY2(near(actual.mean, expected.mean), qPrintable(compared("mean", actual.mean, expected.mean)));
    QCOMPARE(actual.standardDeviation.has_value(), expected.standardDeviation.has_value());
    if (expected.standardDeviation) {
        QVERIFY2(near(*actual.standardDeviation, *expected.standardDeviation),
                 qPrintable(compared("standard deviation", *actual.standardDeviation, *expected.standardDeviation)));
    }
    QCOMPARE(actual.slopePerSecond.has_value(), expected.slopePerSecond.has_value());
    if (expected.slopePerSecond) {
        QVERIFY2(near(*actual.slopePerSecond, *expected.slopePerSecond),
                 qPrintable(compared("slope", *actual.slopePerSecond, *expected.slopePerSecond)));
    }
}

QTEST_GUILESS_MAIN(RangeStatisticsTest)
#include "tst_range_statistics.moc"
