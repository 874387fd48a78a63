// The recovery file follows the recording on its own thread: what the polling tick published reaches the file, the
// file ends with the recording, and a failing disk costs the protection, never a sample in memory.
#include "recording_state.h"
#include "recovery_lock.h"
#include "recovery_writer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

namespace {

const RecoveryHeader run{{13, 4, 37, 12}, 1'765'976'677'120};

void accept(RecordingState &state, qint32 deviceMs, qint32 distance) {
    state.CZAS = deviceMs;
    state.ODLEGLOSC = distance;
    state.appendSample();
}

RecoveredRecording readFile(const QString &path) {
    QString error;
    return readRecoveryFile(path, error);
}

std::vector<qint32> list(std::span<const qint32> values) {
    return {values.begin(), values.end()};
}

QStringList filesIn(const QString &folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

// A recording that the writer follows, and what becomes of its file as recording, saving and closing go on.
struct Run {
    QTemporaryDir dir;
    RecordingState state;
    std::unique_ptr<RecoveryWriter> writer = std::make_unique<RecoveryWriter>(dir.path(), run);
    QString firstFile;

    Run() { writer->follow(state.samples()); }
    void record(int samples) {
        for (int i = 0; i < samples; ++i)
            accept(state, 1000 + state.T1, 10 + state.T1);
    }
    // Start or Clear: the next recording.
    void next() {
        state.reset();
        writer->follow(state.samples());
    }
};

using Script = std::function<void(Run &)>;

} // namespace

Q_DECLARE_METATYPE(Script)

class RecoveryWriterTest : public QObject {
    Q_OBJECT
private slots:
    void followsTheRecordingAndStaysForTheNextStart();
    void fileGoesOnlyWhenItsSamplesAreSafe_data();
    void fileGoesOnlyWhenItsSamplesAreSafe();
    void runWithoutSamplesLeavesNothing();
    void folderThatCannotBeMadeIsReportedOnce();
#ifdef Q_OS_UNIX
    void fullDiskIsReportedOnceAndKeepsWholeRecords();
#endif

private:
    // Collects the writer's reports as the user interface would, in this thread.
    void watch(RecoveryWriter &writer) {
        connect(&writer, &RecoveryWriter::failed, this, [this](const QString &reason) { m_reports.append(reason); });
    }
    QStringList m_reports;
};

void RecoveryWriterTest::followsTheRecordingAndStaysForTheNextStart() {
    QTemporaryDir dir;
    RecordingState state;
    QString path;
    {
        RecoveryWriter writer(dir.path(), run);
        writer.follow(state.samples());
        accept(state, 1000, 10);
        accept(state, 1100, 11);
        QTRY_VERIFY(!writer.filePath().isEmpty());
        path = writer.filePath();
        QTRY_COMPARE(readFile(path).sampleCount(), 2);

        // A running program's file is neither offered nor taken by another program.
        QVERIFY(RecoveryLock::take(path).heldElsewhere);

        writer.markGap(state.T1 + 1);
        accept(state, 50, 12);
    }
    const RecoveredRecording read = readFile(path);
    QCOMPARE(read.status, RecoveredRecording::Status::Read);
    QCOMPARE(list(read.times()), (std::vector<qint32>{1000, 1100, 50}));
    QCOMPARE(list(read.distances()), (std::vector<qint32>{10, 11, 12}));
    QCOMPARE(read.gapsBefore, std::vector<qint32>{3});
    QCOMPARE(read.header.runStartedAtMs, run.runStartedAtMs);
    QCOMPARE(read.damagedBytes, 0);
    // Once its program has ended, the file is free for the next start, and its lock is gone with it.
    QVERIFY(RecoveryLock::take(path).lock);
    QCOMPARE(filesIn(dir.path()), QStringList{QFileInfo(path).fileName()});
}

void RecoveryWriterTest::fileGoesOnlyWhenItsSamplesAreSafe_data() {
    QTest::addColumn<Script>("script");
    QTest::addColumn<bool>("kept");
    QTest::addColumn<int>("samples");
    QTest::addColumn<int>("savedUpTo");

    QTest::newRow("nothing saved, next recording") << Script([](Run &r) { r.next(); }) << true << 3 << 0;
    QTest::newRow("all saved, next recording") << Script([](Run &r) {
        r.writer->saveStarted(r.state.samples());
        r.writer->saveEnded(r.state.samples(), 3, true);
        r.next();
    }) << false << 0 << 0;
    QTest::newRow("saved, more recorded, next recording") << Script([](Run &r) {
        r.writer->saveStarted(r.state.samples());
        r.writer->saveEnded(r.state.samples(), 3, true);
        r.record(2);
        r.next();
    }) << true << 5 << 3;
    QTest::newRow("next recording during a save that succeeds") << Script([](Run &r) {
        const auto saved = r.state.samples();
        r.writer->saveStarted(saved);
        r.next();
        r.record(1);
        r.writer->saveEnded(saved, 3, true);
    }) << false << 0 << 0;
    QTest::newRow("next recording during a save that fails") << Script([](Run &r) {
        const auto saved = r.state.samples();
        r.writer->saveStarted(saved);
        r.next();
        r.writer->saveEnded(saved, 3, false);
    }) << true << 3 << 0;
    QTest::newRow("next recording during a save that covers a part") << Script([](Run &r) {
        const auto saved = r.state.samples();
        r.writer->saveStarted(saved);
        r.record(1);
        r.next();
        r.writer->saveEnded(saved, 3, true);
    }) << true << 4 << 3;
    QTest::newRow("program dies during a save") << Script([](Run &r) {
        r.writer->saveStarted(r.state.samples());
        r.next();
        r.writer.reset();
    }) << true << 3 << 0;
    QTest::newRow("program dies after a save of all") << Script([](Run &r) {
        r.writer->saveStarted(r.state.samples());
        r.writer->saveEnded(r.state.samples(), 3, true);
        r.writer.reset();
    }) << true << 3 << 3;
    QTest::newRow("discarded") << Script([](Run &r) { r.writer->discard(); }) << false << 0 << 0;
}

// Start, Clear and closing end a recording; its file goes only once a save of every sample succeeded or the user
// discarded them, and until then it tells what was saved.
void RecoveryWriterTest::fileGoesOnlyWhenItsSamplesAreSafe() {
    QFETCH(Script, script);
    QFETCH(bool, kept);
    Run r;
    r.record(3);
    QTRY_COMPARE(readFile(r.writer->filePath()).sampleCount(), 3);
    const QString path = r.writer->filePath();
    script(r);
    if (!kept) {
        QTRY_VERIFY(!QFile::exists(path));
        QTRY_VERIFY(!QFile::exists(RecoveryLock::pathFor(path)));
        return;
    }
    // Kept, closed and free for the next start to offer.
    QTRY_VERIFY(RecoveryLock::take(path).lock);
    const RecoveredRecording read = readFile(path);
    QTEST(read.sampleCount(), "samples");
    QTEST(read.savedUpTo, "savedUpTo");
}

void RecoveryWriterTest::runWithoutSamplesLeavesNothing() {
    QTemporaryDir dir;
    RecordingState state;
    {
        RecoveryWriter writer(dir.path(), run);
        writer.follow(state.samples());
        writer.markGap(1);
    }
    QCOMPARE(filesIn(dir.path()), QStringList());
}

void RecoveryWriterTest::folderThatCannotBeMadeIsReportedOnce() {
    QTemporaryDir dir;
    const QString blocker = dir.filePath(QStringLiteral("not-a-folder"));
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    m_reports.clear();

    RecordingState state;
    RecoveryWriter writer(blocker + QLatin1String("/recovery"), run);
    watch(writer);
    writer.follow(state.samples());
    for (int i = 0; i < 5; ++i) {
        accept(state, 1000 + i, 10 + i);
        QTest::qWait(RecoveryWriter::handOffInterval.count());
    }
    QTRY_COMPARE(m_reports.size(), 1);
    QVERIFY2(m_reports.front().contains(QLatin1String("not-a-folder")), qPrintable(m_reports.front()));
    QCOMPARE(state.T1, 5);
    QCOMPARE(state.PERIODARRAY[5], 14);

    // The next recording tries again, and is told again.
    state.reset();
    writer.follow(state.samples());
    accept(state, 2000, 20);
    QTRY_COMPARE(m_reports.size(), 2);
}

#ifdef Q_OS_UNIX
void RecoveryWriterTest::fullDiskIsReportedOnceAndKeepsWholeRecords() {
    QTemporaryDir dir;
    m_reports.clear();
    // A file size limit stands in for a full disk: past it, writes fail as they would there.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 4096;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);

    RecordingState state;
    QString path;
    {
        RecoveryWriter writer(dir.path(), run);
        watch(writer);
        writer.follow(state.samples());
        accept(state, 1000, 10);
        QTRY_COMPARE(readFile(writer.filePath()).sampleCount(), 1);
        path = writer.filePath();
        for (int i = 0; i < 1000; ++i)
            accept(state, 2000 + i, 20);
        QTRY_COMPARE(m_reports.size(), 1);
        for (int i = 0; i < 1000; ++i)
            accept(state, 3000 + i, 30);
        QTest::qWait(3 * RecoveryWriter::handOffInterval.count());
        QCOMPARE(m_reports.size(), 1);
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    QCOMPARE(state.T1, 2001);
    QCOMPARE(state.PERIODARRAY[2001], 30);
    // The file keeps the record written before the disk filled; the torn one after it is cut.
    const RecoveredRecording read = readFile(path);
    QCOMPARE(read.status, RecoveredRecording::Status::Read);
    QCOMPARE(list(read.times()), std::vector<qint32>{1000});
}
#endif

QTEST_GUILESS_MAIN(RecoveryWriterTest)
#include "tst_recovery_writer.moc"
