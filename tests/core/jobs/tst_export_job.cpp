#include "export_example.h"
#include "export_job.h"
#include "recording_state.h"
#include "save_gate.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <optional>

#ifdef Q_OS_WIN
#include "held_file_win.h"
#else
#include "unprivileged_user.h"
#endif

namespace {

// Stores `count` samples: device times from 1000 in steps of 10, distances from 100 upwards.
void record(RecordingState &state, qint32 count) {
    for (qint32 k = 0; k < count; ++k) {
        state.CZAS = 1000 + 10 * k;
        state.ODLEGLOSC = 100 + k % 1900;
        QCOMPARE(state.appendSample(), RecordingState::Append::Stored);
    }
}

QByteArray expectedFile(qint32 count) {
    QByteArray bytes = exampleClock + header;
    for (qint32 k = 0; k < count; ++k)
        bytes += QByteArray::number(k + 1) + "; " + QByteArray::number(1000 + 10 * k) + ';' +
                 QByteArray::number(100 + k % 1900) + "\r\n";
    return bytes;
}

#ifdef Q_OS_WIN
// An earlier export in folder that a save can only write in place, for as long as this lives: a reader holds it sharing
// writing but not deleting.
class InPlaceOnlyFile {
public:
    explicit InPlaceOnlyFile(const QString &folder) : m_path(folder + QStringLiteral("/data.csv")) {
        createFile(m_path, earlierExport);
        m_reader.emplace(m_path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
    }
    Q_DISABLE_COPY_MOVE(InPlaceOnlyFile)

    bool ready() const { return m_reader && m_reader->held(); }
    QString path() const { return m_path; }

private:
    QString m_path;
    std::optional<HeldFile> m_reader;
};
#else
// An earlier export in folder that a save can only write in place, for as long as this lives: its own folder refuses
// new files, to a user that is not root.
class InPlaceOnlyFile {
public:
    explicit InPlaceOnlyFile(const QString &folder)
        : m_user(folder), m_folder(folder + QStringLiteral("/locked")), m_path(m_folder + QStringLiteral("/data.csv")) {
        if (!m_user.active() || !QDir().mkdir(m_folder))
            return;
        createFile(m_path, earlierExport);
        m_ready = chmod(QFile::encodeName(m_folder).constData(), 0555) == 0;
    }
    // Lets the temporary folder be removed again by a user that is not root.
    ~InPlaceOnlyFile() { chmod(QFile::encodeName(m_folder).constData(), 0755); }
    Q_DISABLE_COPY_MOVE(InPlaceOnlyFile)

    bool ready() const { return m_ready; }
    QString path() const { return m_path; }

private:
    UnprivilegedUser m_user;
    QString m_folder;
    QString m_path;
    bool m_ready = false;
};
#endif

} // namespace

// A save on a thread of its own: what it writes while the recording goes on, and how it stops.
class TestExportJob : public QObject {
    Q_OBJECT

private slots:
    void writesTheSamplesOfItsStartWhileRecordingGoesOn();
    void stopsAndLeavesTheTargetAsItWas_data();
    void stopsAndLeavesTheTargetAsItWas();
    void writingInPlaceIsAsked_data();
    void writingInPlaceIsAsked();
};

void TestExportJob::writesTheSamplesOfItsStartWhileRecordingGoesOn() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.csv"));
    RecordingState state;
    record(state, 3);
    SaveGate gate;
    ExportJob job(path, exampleStart, exampleEnd, state.snapshot());
    job.setStepHookForTesting(gate.hook());
    QSignalSpy finished(&job, &ExportJob::finished);
    job.start();
    QTRY_VERIFY(gate.reached());

    // More samples, then Clear and a new recording, all while the file is being written.
    record(state, 2);
    state.reset();
    record(state, 5);
    gate.open();
    QTRY_COMPARE(finished.size(), 1);
    QVERIFY2(job.result().ok(), qPrintable(job.result().message));
    QCOMPARE(job.done(), 3);
    QCOMPARE(contents(path), expectedFile(3));
}

void TestExportJob::stopsAndLeavesTheTargetAsItWas_data() {
    QTest::addColumn<qint32>("rows");
    QTest::addColumn<bool>("targetExists");

    // Many rows fill several blocks, and the stop comes between two of them; a few rows make one block, and the stop
    // comes after the last one was written, while the file is flushed.
    QTest::newRow("between blocks, replacing a file") << 300000 << true;
    QTest::newRow("between blocks, new file") << 300000 << false;
    QTest::newRow("after the last block") << 3 << true;
}

void TestExportJob::stopsAndLeavesTheTargetAsItWas() {
    QFETCH(qint32, rows);
    QFETCH(bool, targetExists);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.csv"));
    if (targetExists)
        createFile(path, earlierExport);
    RecordingState state;
    record(state, rows);
    SaveGate gate;
    ExportJob job(path, exampleStart, exampleEnd, state.snapshot());
    job.setStepHookForTesting(gate.hook());
    QSignalSpy finished(&job, &ExportJob::finished);
    job.start();
    QTRY_VERIFY(gate.reached());
    QVERIFY(job.done() > 0);
    QCOMPARE(job.done() < rows, rows > 3);
    // The unfinished file is there, beside the target.
    QCOMPARE(entries(dir.path()).size(), targetExists ? 2 : 1);

    job.cancel();
    gate.open();
    QTRY_COMPARE(finished.size(), 1);
    QVERIFY(job.result().cancelled);
    QVERIFY(!job.result().ok());
    QCOMPARE(job.result().code, 0);
    QCOMPARE(job.result().message, QString());
    QCOMPARE(contents(path), targetExists ? earlierExport : QByteArray());
    QCOMPARE(entries(dir.path()), targetExists ? QStringList{QStringLiteral("data.csv")} : QStringList());
}

void TestExportJob::writingInPlaceIsAsked_data() {
    QTest::addColumn<bool>("answerer");

    QTest::newRow("nobody to ask: no, at once") << false;
    QTest::newRow("asked and answered yes") << true;
}

void TestExportJob::writingInPlaceIsAsked() {
    QFETCH(bool, answerer);

    QTemporaryDir dir;
    RecordingState state;
    record(state, 3);
    ExportResult result;
    QByteArray written;
    {
        const InPlaceOnlyFile target(dir.path());
        if (!target.ready())
            QSKIP("the file cannot be made one that is written only in place");
        ExportJob job(target.path(), exampleStart, exampleEnd, state.snapshot());
        if (answerer)
            connect(&job, &FileJob::questionAsked, &job, [&job] { job.answer(true); });
        QSignalSpy finished(&job, &ExportJob::finished);
        job.start();
        QTRY_COMPARE(finished.size(), 1);
        result = job.result();
        written = contents(target.path());
    }
    QCOMPARE(result.ok(), answerer);
    QCOMPARE(result.cancelled, !answerer);
    QVERIFY(!result.targetChanged);
    QCOMPARE(written, answerer ? expectedFile(3) : earlierExport);
}

QTEST_GUILESS_MAIN(TestExportJob)
#include "tst_export_job.moc"
