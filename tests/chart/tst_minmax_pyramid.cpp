/*
 * Compares block-wise minimum and maximum summaries with a plain scan over the same values.
 * MinMaxPyramid is fed one value at a time and answers ranges by itself, while MinMaxLevels gets
 * the column's address again on each grow and range call. Both are tried with sizes around their
 * block boundaries, first over dense sets of short ranges and then over random ones. The
 * generators have fixed seeds, so a failing range comes back on the next run.
 */
#include "minmax_pyramid.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>

class MinMaxPyramidTest : public QObject {
    Q_OBJECT
private slots:
    void matchesScan_data();
    void matchesScan();
    void startsOverAfterClear();
    void levelsOverAColumnKeptElsewhere_data();
    void levelsOverAColumnKeptElsewhere();
};

namespace {

// The range is half-open and must not be empty, because both iterators are dereferenced.
MinMax scan(const std::vector<double> &values, qsizetype begin, qsizetype end) {
    const auto [min, max] = std::minmax_element(values.begin() + begin, values.begin() + end);
    return {*min, *max};
}

// Appends the same values to both containers and clears neither, so a caller that refills must
// empty both first. The values are whole numbers from -1000 to 999, which a double holds exactly,
// so results can be compared with ==.
void fill(MinMaxPyramid &pyramid, std::vector<double> &values, qsizetype count, quint32 seed) {
    QRandomGenerator random(seed);
    for (qsizetype i = 0; i < count; ++i) {
        const double value = random.bounded(2000) - 1000.0;
        values.push_back(value);
        pyramid.append(value);
    }
}

} // namespace

// Sizes around the block boundaries of the levels, where an off-by-one in climbing or in the partial ends shows.
void MinMaxPyramidTest::matchesScan_data() {
    QTest::addColumn<qsizetype>("count");
    QTest::newRow("one value") << qsizetype(1);
    QTest::newRow("one short of a block") << qsizetype(15);
    QTest::newRow("one block") << qsizetype(16);
    QTest::newRow("one past a block") << qsizetype(17);
    // With blocks of 16, 256 is 16 × 16 and fills a second level exactly; 4097 is 16 × 16 × 16
    // plus one value that starts a new block on every level.
    QTest::newRow("two levels") << qsizetype(256);
    QTest::newRow("two levels and one") << qsizetype(257);
    QTest::newRow("three levels and one") << qsizetype(4097);
    QTest::newRow("several chunks") << qsizetype(70001);
}

void MinMaxPyramidTest::matchesScan() {
    QFETCH(qsizetype, count);
    MinMaxPyramid pyramid;
    std::vector<double> values;
    fill(pyramid, values, count, quint32(count));
    QCOMPARE(pyramid.size(), count);

    // QVERIFY2 returns from the lambda alone, so after a failure the loops go on with further
    // ranges.
    const auto check = [&](qsizetype begin, qsizetype end) {
        const MinMax expected = scan(values, begin, end);
        const MinMax actual = pyramid.range(begin, end);
        QVERIFY2(actual.min == expected.min && actual.max == expected.max,
                 qPrintable(QStringLiteral("range [%1, %2)").arg(begin).arg(end)));
    };
    // Starts 0 to 39 cover every offset within a 16-value block, and ends up to 300 values further
    // on pass the 256 boundary. The extra check up to count adds the longest range from each
    // start.
    for (qsizetype begin = 0; begin < std::min<qsizetype>(count, 40); ++begin) {
        for (qsizetype end = begin + 1; end <= std::min(count, begin + 300); ++end)
            check(begin, end);
        check(begin, count);
    }
    QRandomGenerator random(7);
    for (int i = 0; i < 2000; ++i) {
        const qsizetype a = random.bounded(count);
        const qsizetype b = random.bounded(count);
        // Adding one to the larger index keeps the range non-empty even when a equals b, and lets
        // it reach count.
        check(std::min(a, b), std::max(a, b) + 1);
    }
}

void MinMaxPyramidTest::startsOverAfterClear() {
    MinMaxPyramid pyramid;
    std::vector<double> values;
    fill(pyramid, values, 5000, 1);
    pyramid.clear();
    QCOMPARE(pyramid.size(), 0);

    values.clear();
    // The second fill is shorter and has another seed, so summaries left over from the 5000
    // earlier values could show up as wrong extremes.
    fill(pyramid, values, 300, 2);
    const MinMax expected = scan(values, 0, 300);
    const MinMax actual = pyramid.range(0, 300);
    QCOMPARE(actual.min, expected.min);
    QCOMPARE(actual.max, expected.max);
}

// The summaries a series keeps over a recording's distances, which it does not copy: 32-bit values at a fan-out of 64.
void MinMaxPyramidTest::levelsOverAColumnKeptElsewhere_data() {
    QTest::addColumn<qsizetype>("count");
    QTest::newRow("one value") << qsizetype(1);
    QTest::newRow("one short of a block") << qsizetype(63);
    QTest::newRow("one block") << qsizetype(64);
    QTest::newRow("one past a block") << qsizetype(65);
    QTest::newRow("two levels") << qsizetype(4096);
    QTest::newRow("two levels and one") << qsizetype(4097);
    // 64 × 64 × 64 is 262144, so this row goes one value past three full levels.
    QTest::newRow("three levels and one") << qsizetype(262145);
}

void MinMaxPyramidTest::levelsOverAColumnKeptElsewhere() {
    QFETCH(qsizetype, count);
    QRandomGenerator random{quint32(count)};
    std::vector<qint32> column;
    MinMaxLevels<qint32, 64> levels;
    for (qsizetype i = 0; i < count; ++i) {
        column.push_back(qint32(random.generate()));
        // push_back may move the column to new memory, so data() is fetched again after each one.
        // Growing by a single value each time takes the levels through every size up to count.
        levels.grow(column.data(), qsizetype(column.size()));
    }

    const auto check = [&](qsizetype begin, qsizetype end) {
        const auto [min, max] = std::minmax_element(column.begin() + begin, column.begin() + end);
        const Extremes<qint32> actual = levels.range(column.data(), begin, end);
        QVERIFY2(actual.min == *min && actual.max == *max,
                 qPrintable(QStringLiteral("range [%1, %2)").arg(begin).arg(end)));
    };
    // Starts 0 to 69 run past the first 64-value block, so ranges begin at every offset within a
    // block and at a few in the next.
    for (qsizetype begin = 0; begin < std::min<qsizetype>(count, 70); ++begin) {
        for (qsizetype end = begin + 1; end <= std::min(count, begin + 300); ++end)
            check(begin, end);
        check(begin, count);
    }
    for (int i = 0; i < 300; ++i) {
        const qsizetype a = random.bounded(count);
        const qsizetype b = random.bounded(count);
        check(std::min(a, b), std::max(a, b) + 1);
    }
}

QTEST_APPLESS_MAIN(MinMaxPyramidTest)
#include "tst_minmax_pyramid.moc"
