// The recording engine without windows: commands in sequence against what is stored, what is unsaved and which
// recovery file is kept; and the frames a poll keeps of what one read holds.
#include "byte_feed.h"
#include "export_file.h"
#include "measurement_read_job.h"
#include "recording_session.h"
#include "recovery_folder.h"
#include "recovery_format.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

QByteArray frame(int distance, int milliseconds) {
    return "YY" + QByteArray::number(distance) + 'T' + QByteArray::number(milliseconds) + 'E';
}

using Samples = QList<QPair<qint32, qint32>>;

Samples stored(const RecordingView &view) {
    Samples samples;
    for (qint32 k = 1; k <= view.T1; ++k)
        samples.append({view.TIME[k], view.PERIODARRAY[k]});
    return samples;
}

// The samples of each recovery file in the folder, as the next start would offer them, fewest first.
QList<qint32> recoveryFileSizes(const QString &folder) {
    QList<qint32> sizes;
    for (const QString &path : recoveryFiles(folder)) {
        QString error;
        sizes.append(readRecoveryFile(path, error).sampleCount());
    }
    std::sort(sizes.begin(), sizes.end());
    return sizes;
}

// An engine on a fake port, polled only where the test says.
struct Engine {
    QTemporaryDir folder;
    std::shared_ptr<ByteFeed> port = std::make_shared<ByteFeed>();
    // A period no poll of the timer falls in while the test runs: the test polls itself.
    RecordingSession session{{.recoveryFolder = folder.path(), .periodMs = 1000}};

    Engine() { session.attachSource(port); }
    void read(const QByteArray &bytes) {
        port->put(bytes);
        session.pollForTesting();
    }
    // What the recovery files hold once the writer has handed them to the system.
    QList<qint32> recovery() {
        QTest::qWait(3 * 100);
        return recoveryFileSizes(folder.path());
    }
};

} // namespace

class RecordingSessionTest : public QObject {
    Q_OBJECT
private slots:
    void pollKeepsTheFramesThePeriodAllows_data();
    void pollKeepsTheFramesThePeriodAllows();
    void everyFrameAsItArrives();
    void commandsInSequence_data();
    void commandsInSequence();
    void openedFileBecomesTheRecording();
    void partsFollowOneAnotherWithoutAGap();
};

void RecordingSessionTest::pollKeepsTheFramesThePeriodAllows_data() {
    QTest::addColumn<int>("periodMs");
    QTest::addColumn<QByteArrayList>("reads");
    QTest::addColumn<Samples>("samples");
    QTest::addColumn<qint64>("rejectedReads");

    QTest::newRow("one frame a read") << 10 << QByteArrayList{frame(101, 1000), frame(102, 1010)}
                                      << Samples{{1000, 101}, {1010, 102}} << 0LL;
    QTest::newRow("a burst of frames a period apart")
        << 10 << QByteArrayList{frame(101, 1000) + frame(102, 1010) + frame(103, 1020)}
        << Samples{{1000, 101}, {1010, 102}, {1020, 103}} << 0LL;
    // A device faster than the period: thinned to one sample a period by its own clock, the first of a read kept.
    QTest::newRow("frames closer than the period")
        << 10 << QByteArrayList{frame(101, 1000) + frame(102, 1004) + frame(103, 1008) + frame(104, 1012)}
        << Samples{{1000, 101}, {1012, 104}} << 0LL;
    QTest::newRow("closer than the period across reads")
        << 10 << QByteArrayList{frame(101, 1000), frame(102, 1005) + frame(103, 1009) + frame(104, 1015)}
        << Samples{{1000, 101}, {1005, 102}, {1015, 104}} << 0LL;
    QTest::newRow("a restart inside a read")
        << 10 << QByteArrayList{frame(101, 5000) + frame(102, 5010) + frame(103, 200) + frame(104, 203)}
        << Samples{{5000, 101}, {5010, 102}, {200, 103}} << 0LL;
    QTest::newRow("a frame the rules refuse among good ones")
        << 10 << QByteArrayList{frame(101, 1000) + frame(5, 1010) + frame(103, 1020)}
        << Samples{{1000, 101}, {1020, 103}} << 0LL;
    // The tail of a frame whose head is lost: the frames after it in the read are whole, and kept.
    QTest::newRow("a read beginning with a tail")
        << 10 << QByteArrayList{"3T456E" + frame(102, 1010)} << Samples{{1010, 102}} << 0LL;
    QTest::newRow("a begun frame completed by the next read")
        << 10 << QByteArrayList{frame(101, 1000) + "YY102T10", "10E" + frame(103, 1020)}
        << Samples{{1000, 101}, {1010, 102}, {1020, 103}} << 0LL;
    QTest::newRow("noise alone") << 10 << QByteArrayList{"#!", frame(101, 1000)} << Samples{{1000, 101}} << 1LL;
}

void RecordingSessionTest::pollKeepsTheFramesThePeriodAllows() {
    QFETCH(int, periodMs);
    QFETCH(QByteArrayList, reads);
    Engine engine;
    engine.session.setPeriod(periodMs);
    engine.session.start();
    for (const QByteArray &read : reads)
        engine.read(read);
    const RecordingView view = engine.session.view();
    QTEST(stored(view), "samples");
    QTEST(view.integrity.rejectedReads, "rejectedReads");
    // The readout shows the newest sample.
    const LiveReadout::Texts texts = engine.session.takeReadout();
    QCOMPARE(texts.distance.value_or(QString()), QString::number(view.PERIODARRAY[view.T1]));
    engine.session.stop();
}

// Without a poll: every whole frame is stored as its bytes arrive, however close together, and a split frame is
// joined.
void RecordingSessionTest::everyFrameAsItArrives() {
    Engine engine;
    engine.session.setTaking(RecordingSession::Taking::EveryFrame);
    engine.session.start();
    engine.port->put(frame(101, 1000) + frame(102, 1001) + "YY103T10");
    engine.port->put("02E");
    QTRY_COMPARE(engine.session.view().T1, 3);
    QCOMPARE(stored(engine.session.view()), (Samples{{1000, 101}, {1001, 102}, {1002, 103}}));
    engine.session.stop();
    engine.port->put(frame(104, 1003));
    QTest::qWait(50);
    QCOMPARE(engine.session.view().T1, 3);
}

void RecordingSessionTest::commandsInSequence_data() {
    QTest::addColumn<QByteArrayList>("commands");
    QTest::addColumn<qint32>("samples");
    QTest::addColumn<bool>("unsaved");
    QTest::addColumn<QList<qint32>>("recoveryFiles");

    // "frame": a poll reads a frame; "saved", "failed": a save of the samples present then, which succeeds or fails;
    // "started": a save begins and has not ended.
    QTest::newRow("recorded, never saved")
        << QByteArrayList{"start", "frame", "frame"} << 2 << true << QList<qint32>{2};
    QTest::newRow("stopped: nothing more is stored")
        << QByteArrayList{"start", "frame", "stop", "frame"} << 1 << true << QList<qint32>{1};
    // The file notes the save and stays with the recording, which may go on; it goes once another replaces it.
    QTest::newRow("saved") << QByteArrayList{"start", "frame", "frame", "saved"} << 2 << false << QList<qint32>{2};
    QTest::newRow("saved, then Start: the saved recording's file goes")
        << QByteArrayList{"start", "frame", "frame", "saved", "stop", "start", "frame"} << 1 << true
        << QList<qint32>{1};
    QTest::newRow("a failed save keeps the file")
        << QByteArrayList{"start", "frame", "failed"} << 1 << true << QList<qint32>{1};
    QTest::newRow("recorded after the save")
        << QByteArrayList{"start", "frame", "saved", "frame"} << 2 << true << QList<qint32>{2};
    QTest::newRow("Start leaves the unsaved recording's file")
        << QByteArrayList{"start", "frame", "frame", "stop", "start", "frame"} << 1 << true << QList<qint32>{1, 2};
    QTest::newRow("Clear while a save runs: the file waits for the save")
        << QByteArrayList{"start", "frame", "started", "clear", "frame"} << 1 << true << QList<qint32>{1, 1};
    QTest::newRow("discarded") << QByteArrayList{"start", "frame", "discard"} << 1 << true << QList<qint32>{};
    QTest::newRow("the port command resumes into the samples")
        << QByteArrayList{"start", "frame", "stop", "resume", "frame"} << 2 << true << QList<qint32>{2};
}

void RecordingSessionTest::commandsInSequence() {
    QFETCH(QByteArrayList, commands);
    Engine engine;
    RecordingSession &session = engine.session;
    int device = 1000;
    std::optional<RecordingSession::SaveInput> running;
    for (const QByteArray &command : commands) {
        if (command == "start") {
            session.start();
        } else if (command == "stop") {
            session.stop();
        } else if (command == "resume") {
            session.resume();
        } else if (command == "clear") {
            session.clear();
        } else if (command == "frame") {
            device += 100;
            if (session.isRecording())
                engine.read(frame(device / 10, device));
            else
                engine.port->put(frame(device / 10, device));
        } else if (command == "started") {
            running = session.beginSave();
        } else if (command == "saved" || command == "failed") {
            const RecordingSession::SaveInput input = session.beginSave();
            session.saveEnded(input.samples.block, input.samples.count, command == "saved");
        } else if (command == "discard") {
            session.discardRecording();
        }
    }
    QTEST(session.view().T1, "samples");
    QTEST(session.hasUnsavedSamples(), "unsaved");
    // A file that goes is removed by the recovery writer's own thread.
    QFETCH(QList<qint32>, recoveryFiles);
    QTRY_COMPARE(engine.recovery(), recoveryFiles);
}

// An opened file replaces the recording unless samples were stored since it was asked for; samples recorded onto it
// are protected with the file's.
void RecordingSessionTest::openedFileBecomesTheRecording() {
    Engine engine;
    RecordingSession &session = engine.session;
    session.start();
    engine.read(frame(101, 1000));
    const QString path = engine.folder.filePath(QStringLiteral("opened.csv"));
    const QList<qint32> times{5000, 5010, 5020};
    const QList<qint32> distances{300, 301, 302};
    QVERIFY(writeMeasurementFile(path, {9, 5, 3, 7}, {10, 0, 0, 0}, times, distances).ok());
    const auto read = [&] {
        MeasurementReadJob job(path, SampleBlock::storeCapacity);
        QSignalSpy ended(&job, &FileJob::finished);
        job.start();
        ended.wait(10000);
        return job.outcome();
    };

    // A sample stored while the file was read: the file gives way.
    SampleSnapshot replaced = session.view().snapshot();
    engine.read(frame(102, 1100));
    MeasurementReadJob::Outcome late = read();
    QVERIFY(!session.adopt(late, replaced, true));
    QCOMPARE(session.view().T1, 2);

    session.stop();
    replaced = session.view().snapshot();
    MeasurementReadJob::Outcome opened = read();
    QVERIFY(session.adopt(opened, replaced, true));
    RecordingView view = session.view();
    QCOMPARE(stored(view), (Samples{{5000, 300}, {5010, 301}, {5020, 302}}));
    QCOMPARE(view.origin, RecordingView::Origin::Opened);
    QVERIFY(!view.unsaved);
    // The replaced samples were discarded for the file; the file needs no recovery file.
    QCOMPARE(engine.recovery(), QList<qint32>{});

    session.resume();
    engine.read(frame(303, 5030));
    view = session.view();
    QCOMPARE(view.T1, 4);
    QVERIFY(view.unsaved);
    QCOMPARE(engine.recovery(), QList<qint32>{4});
}

// Parts of two rows, ended by rows, by a command and by the sample limit: each frame in exactly one part, in order, and
// each part's start line the moment its first sample came.
void RecordingSessionTest::partsFollowOneAnotherWithoutAGap() {
    QTemporaryDir folder;
    auto port = std::make_shared<ByteFeed>();
    // Frames a millisecond apart at a millisecond's period: every one is taken, however the polls fall.
    RecordingSession session({.recoveryFolder = folder.path(),
                              .periodMs = 1,
                              .startLine = RecordingSession::Setup::StartLine::FirstSample,
                              .recoveryPrefix = QStringLiteral(".part-")});
    session.attachSource(port);
    QList<Samples> parts;
    QObject here;
    QObject::connect(
        &session, &RecordingSession::partEnded, &here, [&](const RecordingSession::SaveInput &part, qint64) {
            Samples samples;
            for (qint32 k = 1; k <= part.samples.count; ++k)
                samples.append({part.samples.block->times(k, 1)[0], part.samples.block->distances(k, 1)[0]});
            parts.append(samples);
        });
    session.setPartRows(2);
    session.setSampleLimit(6);
    bool limitReached = false;
    QObject::connect(&session, &RecordingSession::limitReached, &here, [&] { limitReached = true; });
    session.start();
    port->put(frame(101, 1000) + frame(102, 1001) + frame(103, 1002));
    session.pollForTesting();
    session.nextPart();
    port->put(frame(104, 1003) + frame(105, 1004) + frame(106, 1005) + frame(107, 1006));
    QTRY_VERIFY(limitReached);
    QTRY_COMPARE(parts.size(), 4);
    QCOMPARE(parts,
             (QList<Samples>{{{1000, 101}, {1001, 102}}, {{1002, 103}}, {{1003, 104}, {1004, 105}}, {{1005, 106}}}));
    QVERIFY(!session.isRecording());
    QCOMPARE(session.view().T1, 0);
    // Each part's recovery file stays until its save has ended.
    QTest::qWait(300);
    QCOMPARE(recoveryFiles(folder.path(), QStringLiteral(".part-")).size(), 4);
}

QTEST_GUILESS_MAIN(RecordingSessionTest)
#include "tst_recording_session.moc"
