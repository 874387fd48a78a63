// The main window's polling timer: ticks arrive on the window's thread at the period, stop at once when it is stopped
// (also a tick that was already due), and a new period counts from the moment it is set.
#include "tick_timer.h"
#include "timer_turns.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

namespace {

// Keeps the event loop from running while ticks fall due, as a long handler would.
void holdTheLoop(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
    }
}

} // namespace

class TickTimerTest : public QObject {
    Q_OBJECT
private slots:
    void ticksOnItsThreadUntilStopped();
    void tickAlreadyDueIsDroppedByStop();
    void newPeriodCountsFromNow();
    void newPeriodLeavesStoppedTimerStopped();
};

void TickTimerTest::ticksOnItsThreadUntilStopped() {
    TickTimer timer;
    timer.setInterval(1);
    QVERIFY(!timer.isActive());
    QSignalSpy ticks(&timer, &TickTimer::timeout);
    QThread *seenOn = nullptr;
    connect(&timer, &TickTimer::timeout, this, [&] { seenOn = QThread::currentThread(); });
    timer.start();
    QVERIFY(timer.isActive());
    QTRY_VERIFY(ticks.count() >= 20);
    QCOMPARE(seenOn, thread());

    timer.stop();
    QVERIFY(!timer.isActive());
    const qsizetype stoppedAt = ticks.count();
    QVERIFY(passTimerTurns(1, 50));
    QCOMPARE(ticks.count(), stoppedAt);
}

void TickTimerTest::tickAlreadyDueIsDroppedByStop() {
    TickTimer timer;
    timer.setInterval(1);
    QSignalSpy ticks(&timer, &TickTimer::timeout);
    timer.start();
    holdTheLoop(20);
    timer.stop();
    QVERIFY(passTimerTurns(1, 20));
    QCOMPARE(ticks.count(), 0);
}

void TickTimerTest::newPeriodCountsFromNow() {
    TickTimer timer;
    timer.setInterval(3'600'000);
    QSignalSpy ticks(&timer, &TickTimer::timeout);
    timer.start();
    timer.setInterval(1);
    QCOMPARE(timer.interval(), 1);
    // An hour's period counted on would leave this wait empty.
    QTRY_VERIFY(ticks.count() >= 1);
}

void TickTimerTest::newPeriodLeavesStoppedTimerStopped() {
    TickTimer timer;
    QSignalSpy ticks(&timer, &TickTimer::timeout);
    timer.setInterval(1);
    QVERIFY(!timer.isActive());
    QVERIFY(passTimerTurns(1, 20));
    QCOMPARE(ticks.count(), 0);
}

QTEST_GUILESS_MAIN(TickTimerTest)
#include "tst_tick_timer.moc"
