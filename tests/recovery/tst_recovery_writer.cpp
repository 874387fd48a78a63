// The recovery file follows the recording on its own thread: what the polling tick published reaches the file, the
// file ends with the recording, and a failing disk costs the protection, never a sample in memory.
#include "recording_state.h"
#include "recovery_folder.h"
#include "recovery_writer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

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
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? readRecovery(file.readAll()) : RecoveredRecording{};
}

QStringList filesIn(const QString &folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

} // namespace

class RecoveryWriterTest : public QObject {
    Q_OBJECT
private slots:
    void followsTheRecordingAndStaysForTheNextStart();
    void fileEndsWithItsRecording();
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
        QVERIFY(leftRecordings(dir.path()).empty());
        QVERIFY(!lockRecoveryFile(path));

        writer.markGap(state.T1 + 1);
        accept(state, 50, 12);
    }
    const RecoveredRecording read = readFile(path);
    QCOMPARE(read.status, RecoveredRecording::Status::Read);
    QCOMPARE(read.times, (std::vector<qint32>{1000, 1100, 50}));
    QCOMPARE(read.distances, (std::vector<qint32>{10, 11, 12}));
    QCOMPARE(read.gapsBefore, std::vector<qint32>{3});
    QCOMPARE(read.header.runStartedAtMs, run.runStartedAtMs);
    QCOMPARE(read.droppedBytes, 0);

    const std::vector<LeftRecording> left = leftRecordings(dir.path());
    QCOMPARE(left.size(), std::size_t(1));
    QCOMPARE(left.front().path, path);
}

void RecoveryWriterTest::fileEndsWithItsRecording() {
    QTemporaryDir dir;
    RecordingState state;
    RecoveryWriter writer(dir.path(), run);
    writer.follow(state.samples());
    accept(state, 1000, 10);
    QTRY_VERIFY(!writer.filePath().isEmpty());
    const QString first = writer.filePath();

    // Start or Clear: the old recording's file goes, the new one begins again at sample 1.
    state.reset();
    writer.follow(state.samples());
    accept(state, 2000, 20);
    QTRY_VERIFY(!writer.filePath().isEmpty() && writer.filePath() != first);
    QVERIFY(!QFile::exists(first));
    const QString second = writer.filePath();
    QTRY_COMPARE(readFile(second).times, std::vector<qint32>{2000});

    writer.discard();
    QTRY_VERIFY(!QFile::exists(second));
    QTRY_COMPARE(filesIn(dir.path()), QStringList());
    // Nothing more is written for a discarded recording.
    accept(state, 3000, 30);
    QTest::qWait(3 * RecoveryWriter::handOffInterval.count());
    QCOMPARE(filesIn(dir.path()), QStringList());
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
    QCOMPARE(read.times, std::vector<qint32>{1000});
}
#endif

QTEST_GUILESS_MAIN(RecoveryWriterTest)
#include "tst_recovery_writer.moc"
