// The save, open and close flows without windows: a table answers their questions, and what they asked, what became
// of the recording and of its files is checked.
#include "byte_feed.h"
#include "export_file.h"
#include "recording_flows.h"
#include "recording_session.h"
#include "recovery_folder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>

namespace {

// Answers from a table, and notes every question and notice in order.
class TableQuestions : public RecordingQuestions {
public:
    // The defaults turn requests down, Cancel here and no stop below, so a test that sets nothing
    // expects the recording to be kept.
    Unsaved unsaved = Unsaved::Cancel;
    bool stop = false;
    QString target;
    QString toOpen;
    QStringList asked;
    bool ended = false;

    Unsaved unsavedBeforeClosing() override {
        asked.append(QStringLiteral("unsaved before closing"));
        return unsaved;
    }
    Unsaved unsavedBeforeOpening() override {
        asked.append(QStringLiteral("unsaved before opening"));
        return unsaved;
    }
    bool stopToOpen() override {
        asked.append(QStringLiteral("stop to open"));
        return stop;
    }
    RunningSave closingDuringSave(const QString &) override {
        asked.append(QStringLiteral("closing during a save"));
        return RunningSave::Wait;
    }
    QString saveTarget() override {
        asked.append(QStringLiteral("save target"));
        return target;
    }
    QString fileToOpen() override {
        asked.append(QStringLiteral("file to open"));
        return toOpen;
    }
    void jobStarted(FileJob &, Job) override {}
    void showJob(FileJob &) override {}
    void jobEnded(FileJob &) override {}
    // Notes failures alone: a save that works adds no entry, so the list checked in closing() ends
    // with the save target.
    void saveEnded(const QString &, const ExportResult &result) override {
        if (!result.ok())
            asked.append(QStringLiteral("save failed: ") + result.message);
    }
    void notOpened(const QString &reason) override { asked.append(QStringLiteral("not opened: ") + reason); }
    void recordingStopped() override { asked.append(QStringLiteral("stopped")); }
    // A flag rather than an entry in `asked`, so closing() can poll for it and still compare the
    // list of questions exactly.
    void runEnded() override { ended = true; }
};

// The order of the members matters: the session takes a path inside the folder, and the flows take
// the session and the questions. Destruction runs backwards, so the flows go first and the folder
// is removed last, once nothing here uses it.
struct Flows {
    QTemporaryDir folder;
    std::shared_ptr<ByteFeed> port = std::make_shared<ByteFeed>();
    RecordingSession session{{.recoveryFolder = folder.filePath(QStringLiteral("recovery")), .periodMs = 1000}};
    TableQuestions questions;
    // The last argument runs the step it is given at once, on the caller's stack, instead of
    // queueing it.
    RecordingFlows flows{session, questions, SampleBlock::storeCapacity,
                         [](const std::function<void()> &step) { step(); }};

    Flows() { session.attachSource(port); }
    // Records `count` samples.
    void record(int count) {
        // With a count of 0 the session is still started, so "nothing recorded" means a running
        // recording without samples.
        session.start();
        for (int i = 0; i < count; ++i) {
            // For i = 1 the bytes are "YY101T1010E". Each frame is followed by its own poll, so
            // the frames are handed over one at a time.
            port->put("YY" + QByteArray::number(100 + i) + 'T' + QByteArray::number(1000 + 10 * i) + 'E');
            session.pollForTesting();
        }
    }
    // Runs the event loop for 300 ms before listing the files, so that changes to the folder still
    // under way can finish; each call costs that time.
    QStringList recoveryLeft() {
        QTest::qWait(300);
        return recoveryFiles(folder.filePath(QStringLiteral("recovery")));
    }
};

} // namespace

class RecordingFlowsTest : public QObject {
    Q_OBJECT
private slots:
    void closing_data();
    void closing();
    void openingAsksThenReads();
    void openingWaitsForNoSave();
};

void RecordingFlowsTest::closing_data() {
    QTest::addColumn<int>("samples");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("ended");
    QTest::addColumn<int>("recoveryFiles");
    QTest::addColumn<bool>("saved");

    using Unsaved = RecordingQuestions::Unsaved;
    // Cancel is the answer on purpose: had the question been asked, the run would have been kept
    // and `ended` would be false.
    QTest::newRow("nothing recorded: no question") << 0 << int(Unsaved::Cancel) << true << 0 << false;
    QTest::newRow("Cancel keeps everything") << 3 << int(Unsaved::Cancel) << false << 1 << false;
    QTest::newRow("Discard ends the run and its file") << 3 << int(Unsaved::Discard) << true << 0 << false;
    QTest::newRow("Save ends the run once the file is written") << 3 << int(Unsaved::Save) << true << 0 << true;
}

void RecordingFlowsTest::closing() {
    QFETCH(int, samples);
    QFETCH(int, answer);
    Flows f;
    f.record(samples);
    f.questions.unsaved = RecordingQuestions::Unsaved(answer);
    // Set in every row, so the check for the file further down also shows that Cancel and Discard
    // write nothing there.
    f.questions.target = f.folder.filePath(QStringLiteral("saved.csv"));
    QFETCH(bool, ended);
    f.flows.close();
    // The end may come after close() has returned, since Save has a file to write first; the macro
    // keeps the event loop running until the flag matches.
    QTRY_COMPARE(f.questions.ended, ended);
    QCOMPARE(f.flows.hasEnded(), ended);
    // QTEST looks the expected value up in the column by name and needs the column's exact type,
    // hence the cast of the size to int.
    QTEST(int(f.recoveryLeft().size()), "recoveryFiles");
    QFETCH(bool, saved);
    QCOMPARE(QFile::exists(f.questions.target), saved);
    if (saved) {
        // Save stops the recording first, so the file holds every sample shown.
        QCOMPARE(f.questions.asked, (QStringList{QStringLiteral("unsaved before closing"), QStringLiteral("stopped"),
                                                 QStringLiteral("save target")}));
        QVERIFY(!f.session.isRecording());
    }
}

// While recording: asked to stop first, then about the unsaved samples; a refused file leaves all as it was, and its
// reason is told.
void RecordingFlowsTest::openingAsksThenReads() {
    Flows f;
    f.record(2);
    // `stop` is still false, so the flow ends at its first question, before anything about unsaved
    // samples or a file is asked.
    f.flows.open(QString());
    QCOMPARE(f.questions.asked, QStringList{QStringLiteral("stop to open")});
    QVERIFY(f.session.isRecording());

    f.questions.asked.clear();
    f.questions.stop = true;
    f.questions.unsaved = RecordingQuestions::Unsaved::Discard;
    const QString bad = f.folder.filePath(QStringLiteral("bad.csv"));
    QFile file(bad);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a measurement\r\n");
    file.close();
    f.questions.toOpen = bad;
    f.flows.open(QString());
    // Four entries come from the questions and the stop, the fifth from the refusal, which may
    // arrive after open() has returned. Waiting for the size first keeps the index 4 below within
    // the list.
    QTRY_COMPARE(f.questions.asked.size(), 5);
    QCOMPARE(f.questions.asked.mid(0, 4),
             (QStringList{QStringLiteral("stop to open"), QStringLiteral("stopped"),
                          QStringLiteral("unsaved before opening"), QStringLiteral("file to open")}));
    QVERIFY(f.questions.asked[4].startsWith(QLatin1String("not opened: bad.csv was not opened.")));
    // Both samples are still in the session although Discard was answered.
    QCOMPARE(f.session.view().T1, 2);
    // Discarded only for a file that is opened: the refused one leaves the samples their file.
    QCOMPARE(f.recoveryLeft().size(), 1);
}

// One file job at a time: while a save runs, opening says why it cannot.
void RecordingFlowsTest::openingWaitsForNoSave() {
    Flows f;
    f.record(2);
    f.session.stop();
    f.questions.target = f.folder.filePath(QStringLiteral("saved.csv"));
    // Atomic because the hook polls it while this thread sets it.
    std::atomic<bool> gateOpen = false;
    f.flows.setFileJobHookForTesting([&] {
        while (!gateOpen)
            QThread::msleep(1);
    });
    // The hook keeps this save from finishing, so the open() that follows is certain to meet a
    // running job.
    f.flows.save();
    f.flows.open(f.folder.filePath(QStringLiteral("other.csv")));
    // The fixed text is 43 characters long, so 48 take in the first five of the path as well and
    // leave out whatever the message says after it.
    QCOMPARE(f.questions.asked.last().left(48), QStringLiteral("not opened: The samples are being saved to %1")
                                                    .arg(QDir::toNativeSeparators(f.questions.target))
                                                    .left(48));
    // The refused opening must not have harmed the save: once released, it still writes its file.
    gateOpen = true;
    QTRY_VERIFY(QFile::exists(f.questions.target));
}

QTEST_GUILESS_MAIN(RecordingFlowsTest)
#include "tst_recording_flows.moc"
