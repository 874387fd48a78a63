/*
 * Drives RecordingState directly, without a session, port or event loop. A test puts a device time
 * in CZAS and a distance in ODLEGLOSC, and appendSample stores the pair in the next slot. Slots
 * are numbered from 1, so T1 is both the count and the index of the newest sample, while the spans
 * of storedTimes and storedDistances begin at the first one. A snapshot shares the block it was
 * taken from and is bounded by its own count, so reset has to leave that block alone. The last
 * tests cover the start time and the split of a device time into readout texts.
 */
#include "readout.h"
#include "recording_state.h"

#include <QTest>
#include <QThreadPool>

#include <fstream>
#include <memory>
#include <string>

namespace {

// Reads this process's resident set from the kernel's status text. The six characters of the label
// are cut off; stol skips the blanks before the number and stops at the unit. Without that file or
// line the result is -1, which the caller takes as a reason to skip.
long residentKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

// A mismatch here marks the test as failed but by default returns only from this helper, so the
// calling test goes on.
void accept(RecordingState &state, qint32 deviceMs, qint32 distance) {
    state.CZAS = deviceMs;
    state.ODLEGLOSC = distance;
    QCOMPARE(state.appendSample(), RecordingState::Append::Stored);
}

} // namespace

class RecordingStateTest : public QObject {
    Q_OBJECT
private slots:
    void appendsInArrivalOrderAndResets();
    void fullStoreKeepsItsSamplesAndNoticesOnce();
    void snapshotOutlivesTheRecording();
    void storeCostsNoResidentMemoryUntilUsed();
    void startTimeInHundredths();
    void splitsDeviceTime_data();
    void splitsDeviceTime();
};

void RecordingStateTest::appendsInArrivalOrderAndResets() {
    RecordingState state;
    QCOMPARE(state.T1, 0);
    accept(state, 1000, 10);
    accept(state, 900, 20); // a device clock restart is stored as it comes
    // The same time again with another distance: repeated times are not merged, so the count
    // reaches 3.
    accept(state, 900, 30);
    QCOMPARE(state.T1, 3);
    QCOMPARE(state.XX, state.T1);
    QCOMPARE(std::vector<qint32>(state.storedTimes().begin(), state.storedTimes().end()),
             (std::vector<qint32>{1000, 900, 900}));
    QCOMPARE(std::vector<qint32>(state.storedDistances().begin(), state.storedDistances().end()),
             (std::vector<qint32>{10, 20, 30}));

    state.reset();
    QCOMPARE(state.T1, 0);
    QCOMPARE(state.XX, 0);
    QVERIFY(state.storedTimes().empty());
    // After a reset the numbering begins at 1 again, so this sample is found in TIME[1].
    accept(state, 5000, 40);
    QCOMPARE(state.TIME[1], 5000);
    QCOMPARE(state.XX, state.T1);
}

void RecordingStateTest::fullStoreKeepsItsSamplesAndNoticesOnce() {
    constexpr qint32 capacity = 2;
    RecordingState state(capacity);
    accept(state, 666, 66);
    accept(state, 777, 77);
    QCOMPARE(state.T1, capacity);
    QCOMPARE(state.PERIODARRAY[capacity], 77);
    // Filling the last slot is no reason for a notice yet; only a refused append raises it.
    QVERIFY(!state.takeFullNotice());

    state.CZAS = 888;
    state.ODLEGLOSC = 88;
    QCOMPARE(state.appendSample(), RecordingState::Append::Full);
    // Two refusals before the notice is taken still give a single notice, and neither touches the
    // samples or the count.
    QCOMPARE(state.appendSample(), RecordingState::Append::Full);
    QCOMPARE(state.T1, capacity);
    QCOMPARE(state.XX, state.T1);
    QCOMPARE(state.TIME[capacity], 777);
    QCOMPARE(state.snapshot().count, capacity);
    QVERIFY(state.takeFullNotice());
    QVERIFY(!state.takeFullNotice());
    // Once taken, the notice stays down for further refusals until a reset.
    QCOMPARE(state.appendSample(), RecordingState::Append::Full);
    QVERIFY(!state.takeFullNotice());

    // A new recording that fills the store again is told again, and has the whole store.
    state.reset();
    QCOMPARE(state.storeCapacity(), capacity);
    accept(state, 999, 99);
    accept(state, 1000, 100);
    QCOMPARE(state.appendSample(), RecordingState::Append::Full);
    QVERIFY(state.takeFullNotice());
}

// What a save or the recovery file's writer holds stays as it was while new recordings write their samples.
void RecordingStateTest::snapshotOutlivesTheRecording() {
    RecordingState state;
    accept(state, 1000, 10);
    accept(state, 2000, 20);
    const SampleSnapshot saved = state.snapshot();
    QCOMPARE(saved.block->published(), 2);
    // Goes into the block the snapshot shares: published there rises to 3 while the snapshot's own
    // count stays 2.
    accept(state, 3000, 30);
    // The snapshot still holds the old block, so the next recording must write to another one;
    // otherwise 4000 would overwrite the saved 1000.
    state.reset();
    accept(state, 4000, 40);
    QCOMPARE(state.samples()->published(), 1);

    QCOMPARE(std::vector<qint32>(saved.times().begin(), saved.times().end()), (std::vector<qint32>{1000, 2000}));
    QCOMPARE(std::vector<qint32>(saved.distances().begin(), saved.distances().end()), (std::vector<qint32>{10, 20}));
    QCOMPARE(saved.block->published(), 3);
    QCOMPARE(state.TIME[1], 4000);
}

void RecordingStateTest::storeCostsNoResidentMemoryUntilUsed() {
    if (residentKiB() < 0)
        QSKIP("no /proc/self/status here");
    // The blocks of the tests before are freed on the pool's threads, and freeing touches memory too (under
    // AddressSanitizer, the shadow of all 80 MB).
    QThreadPool::globalInstance()->waitForDone();
    const long before = residentKiB();
    auto state = std::make_unique<RecordingState>();
    // Measured while the state still owns its store. The limit of 4 * 1024 KiB is about a
    // twentieth of the arrays, so filling them on construction would exceed it.
    const long after = residentKiB();
    // Two arrays of 9,999,000 entries are 80 MB; allocated lazily they must not show up as resident.
    QVERIFY2(after - before < 4 * 1024, qPrintable(QStringLiteral("grew by %1 KiB").arg(after - before)));
}

void RecordingStateTest::startTimeInHundredths() {
    RecordingState state;
    // 894 ms become 89 hundredths; the remaining 4 ms are not kept.
    state.setStartTime(ClockTime::fromTime(QTime(9, 5, 7, 894)));
    QCOMPARE(state.HOUR1, quint16(9));
    QCOMPARE(state.MIN1, quint16(5));
    QCOMPARE(state.SEC1, quint16(7));
    QCOMPARE(state.HSEC1, quint16(89));
}

void RecordingStateTest::splitsDeviceTime_data() {
    QTest::addColumn<int>("deviceMs");
    QTest::addColumn<QStringList>("readout"); // hours, minutes, seconds, milliseconds

    auto texts = [](const char *h, const char *m, const char *s, const char *ms) {
        return QStringList{QLatin1String(h), QLatin1String(m), QLatin1String(s), QLatin1String(ms)};
    };
    QTest::newRow("456 ms") << 456 << texts("00", "00", "00", "456");
    QTest::newRow("1 h 2 min 3 s 456 ms") << 3723456 << texts("01", "02", "03", "456");
    QTest::newRow("largest below 60 h") << 215999999 << texts("59", "59", "59", "999");
    QTest::newRow("one second") << 1000 << texts("00", "00", "01", "00");
    QTest::newRow("smallest accepted") << 111 << texts("00", "00", "00", "111");
    // Milliseconds are padded to two digits, not three: 5 gives 05, 50 stays 50 and 456 keeps its
    // three.
    QTest::newRow("5 ms") << 60005 << texts("00", "01", "00", "05");
    QTest::newRow("50 ms") << 60050 << texts("00", "01", "00", "50");
    QTest::newRow("hours keep counting past 59") << 216000000 << texts("60", "00", "00", "00");
    // The top of qint32: 596 h take 2145600000 ms, 31 min another 1860000, and 23647 ms are left
    // for 23 s and 647 ms.
    QTest::newRow("largest device time") << 2147483647 << texts("596", "31", "23", "647");
}

void RecordingStateTest::splitsDeviceTime() {
    QFETCH(int, deviceMs);
    RecordingState state;
    state.CZAS = deviceMs;
    // Works from CZAS alone, so no sample has to be appended first.
    state.splitDeviceTime();
    const QStringList shown{L0(state.H), L0(state.MIN), L0(state.SEK), L0(state.SETNE)};
    QTEST(shown, "readout");
}

QTEST_APPLESS_MAIN(RecordingStateTest)
#include "tst_recording_state.moc"
