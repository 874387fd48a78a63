// A saved measurement file opened again becomes the recording as if it had been recorded; a file that is refused or
// cancelled leaves the recording, the chart and the readout as they were; samples shown are never given up unasked.
#include "app_windows.h"
#include "export_file.h"
#include "file_dialog_keys.h"
#include "modal_driver.h"
#include "save_gate.h"
#include "timer_turns.h"

#ifdef Q_OS_UNIX
#include "port_session.h"
#include "pty_device.h"
#endif

#include <QAction>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

const ClockTime fileStart{7, 3, 9, 4};

void writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file as the program saves it, of `rows` rows.
QString savedFile(const QTemporaryDir &dir, qint32 rows) {
    std::vector<qint32> times(static_cast<std::size_t>(rows)), distances(static_cast<std::size_t>(rows));
    for (qint32 k = 0; k < rows; ++k) {
        times[std::size_t(k)] = 5000 + 10 * k;
        distances[std::size_t(k)] = 200 + k % 700;
    }
    const QString path = dir.filePath(QStringLiteral("saved.csv"));
    if (!writeMeasurementFile(path, fileStart, {10, 0, 0, 0}, times, distances).ok())
        qWarning("the file could not be written");
    return path;
}

// Drops the file onto the chart window, as a user drags it there, and waits until the main window has taken it up:
// asked its questions and started reading.
void drop(AppWindows &windows, const QString &path) {
    QSignalSpy taken(&windows.form2, &TForm2::fileDropped);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&windows.form2, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&windows.form2, &drop);
    QTRY_COMPARE(taken.size(), 1);
}

void waitForOpenEnd(AppWindows &windows) {
    QTRY_VERIFY(!windows.form1.findChild<QDialog *>(QStringLiteral("OpenProgressDialog")));
}

// What a user sees of the recording.
struct Seen {
    qint32 samples;
    qsizetype points;
    QString distance;
    bool operator==(const Seen &) const = default;
};

Seen seen(AppWindows &windows) {
    return {windows.form1.recording().T1, windows.form2.Chart1LineSeries1->count(),
            windows.in1<QLineEdit>("Edit5")->text()};
}

QMessageBox *shownOpenNotice() {
    for (QWidget *window : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<QMessageBox *>(window);
        if (box && box->isVisible() && box->objectName() == QLatin1String("OpenNotice"))
            return box;
    }
    return nullptr;
}

// The open notices on the screen, as "title: text", closed once read.
QStringList takeOpenNotices() {
    QStringList notices;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<QMessageBox *>(window);
        if (box && box->isVisible() && box->objectName() == QLatin1String("OpenNotice")) {
            notices.append(box->windowTitle() + QLatin1String(": ") + box->text());
            box->close();
        }
    }
    return notices;
}

// Answers every modal window: questions with `answer` (its text, without "&"), error boxes with OK; collects the texts.
struct Answering {
    QStringList texts;
    ModalDriver driver;
    explicit Answering(const QString &answer = QString())
        : driver([this, answer](QWidget *modal) {
              auto *box = qobject_cast<QMessageBox *>(modal);
              if (!box)
                  return true;
              texts.append(box->text());
              for (QAbstractButton *button : box->buttons()) {
                  if (button->text().remove(QLatin1Char('&')) == answer || box->icon() == QMessageBox::Critical) {
                      button->click();
                      return true;
                  }
              }
              box->defaultButton()->click();
              return true;
          }) {}
};

} // namespace

class OpeningTest : public QObject {
    Q_OBJECT
private slots:
    void openedFileIsTheRecording();
    void refusedFileLeavesTheRecordingAsItWas_data();
    void refusedFileLeavesTheRecordingAsItWas();
    void cancelLeavesTheRecordingAsItWas();
    void unsavedSamplesAreAskedFor_data();
    void unsavedSamplesAreAskedFor();
#ifdef Q_OS_UNIX
    void openDuringASaveSaysWhyNot();
    void menuCommandWhileRecording();
    void samplesRecordedOntoAnOpenedFileAreProtected();
#endif
};

void OpeningTest::openedFileIsTheRecording() {
    AppWindows windows;
    QTemporaryDir dir;
    const QString path = savedFile(dir, 1000);
    Answering nothingAsked;
    drop(windows, path);
    waitForOpenEnd(windows);
    QCOMPARE(nothingAsked.texts, QStringList());

    const RecordingView state = windows.form1.recording();
    QCOMPARE(state.T1, 1000);
    QCOMPARE(state.XX, 1000);
    QCOMPARE(state.TIME[1], 5000);
    QCOMPARE(state.PERIODARRAY[1000], 200 + 999 % 700);
    // The file's start is the run's: a save writes the same start line and rows.
    QCOMPARE(state.startTime().hour, fileStart.hour);
    QCOMPARE(state.startTime().hundredths, fileStart.hundredths);
    const QString again = dir.filePath(QStringLiteral("again.csv"));
    QVERIFY(writeMeasurementFile(again, state.startTime(), {10, 0, 0, 0}, state.storedTimes(), state.storedDistances())
                .ok());
    QFile before(path), after(again);
    QVERIFY(before.open(QIODevice::ReadOnly) && after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), before.readAll());
    // Every row is on the chart at x = 0..n-1, referring to the stored samples; the readout shows the last one.
    LineSeries *series = windows.form2.Chart1LineSeries1;
    QCOMPARE(series->count(), 1000);
    QCOMPARE(series->x(999), 999.0);
    QCOMPARE(series->copiedCount(), 0);
    // Its integrity figures are those of the rows, as if recorded: 10 ms steps, no gap.
    const IntegrityFigures figures = state.integrity;
    QCOMPARE(figures.samples, 1000);
    QCOMPARE(figures.gaps, 0);
    QVERIFY(figures.framesPerSecond && qAbs(*figures.framesPerSecond - 100.0) < 1.0);
    QTRY_COMPARE(windows.in1<QLineEdit>("Edit5")->text(), QString::number(200 + 999 % 700));
    QTRY_COMPARE(windows.in1<QLineEdit>("Edit8")->text(), QString::number(5000 + 9990));
    // Nothing is unsaved, and no recovery file protects what a file holds: closing asks nothing.
    QCOMPARE(recoveryFiles(recoveryFolder()), QStringList());
    windows.form1.close();
    QTRY_VERIFY(windows.form1.isHidden());
    QCOMPARE(nothingAsked.texts, QStringList());
}

void OpeningTest::refusedFileLeavesTheRecordingAsItWas_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");

    const QByteArray head = "Start time:09:05:03:7\r\nEnd time:10:15:42:58\r\n"
                            "LP       ;      czas w ms        ;      odleglosc\r\n";
    QTest::newRow("empty") << QByteArray() << QStringLiteral("The file is empty");
    QTest::newRow("header only") << head << QStringLiteral("Line 4: expected row number 1");
    QTest::newRow("a damaged number") << head + "1; 12345;678\r\n2; 12x45;680\r\n"
                                      << QStringLiteral("Line 5: expected a second semicolon after the time");
    QTest::newRow("rows out of order") << head + "1; 12345;678\r\n3; 12445;680\r\n"
                                       << QStringLiteral("Line 5: expected row number 2");
    QTest::newRow("a row cut short") << head + "1; 12345;678\r\n2; 12445;68"
                                     << QStringLiteral("Line 5: expected a line end");
    QTest::newRow("more rows than the store holds") << head + "1; 1;1\r\n2; 2;2\r\n3; 3;3\r\n4; 4;4\r\n"
                                                    << QStringLiteral("Line 7: the file holds 4 rows, more than the 3");
    QTest::newRow("binary garbage") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)
                                    << QStringLiteral("Line 1: expected the start time");
}

void OpeningTest::refusedFileLeavesTheRecordingAsItWas() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    AppWindows windows(3);
    windows.form1.storeSample(1000, 11);
    windows.form1.storeSample(1100, 12);
    // After the chart's two seed points.
    QTRY_COMPARE(windows.form2.Chart1LineSeries1->count(), 4);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.csv"));
    writeFile(path, bytes);
    const Seen before = seen(windows);
    // Discarded for the file, the samples stay when the file is refused. The refusal is no fault of the program: it
    // is told in a plain notice, and the recording goes on meanwhile.
    Answering answering(QStringLiteral("Discard"));
    drop(windows, path);
    waitForOpenEnd(windows);
    QTRY_VERIFY(shownOpenNotice());
    const QStringList notices = takeOpenNotices();
    QCOMPARE(answering.texts.size(), 1);
    QVERIFY2(notices.front().startsWith(QLatin1String("Open data file: bad.csv was not opened.\n\n") + message),
             qPrintable(notices.front()));
    QVERIFY(seen(windows) == before);
    QCOMPARE(windows.form1.recording().PERIODARRAY[2], 12);
    QTRY_COMPARE(readOnlyRecoveryFile().sampleCount(), 2);
}

// A file held at its first piece is cancelled in its progress dialog.
void OpeningTest::cancelLeavesTheRecordingAsItWas() {
    AppWindows windows;
    QTemporaryDir dir;
    const QString path = savedFile(dir, 300'000);
    SaveGate gate;
    windows.form1.setFileJobHookForTesting(gate.hook());
    drop(windows, path);
    QTRY_VERIFY(gate.reached());
    const Seen before = seen(windows);
    auto *progress = windows.form1.findChild<QDialog *>(QStringLiteral("OpenProgressDialog"));
    QVERIFY(progress);
    QTRY_VERIFY(progress->isVisible());
    progress->reject();
    gate.open();
    waitForOpenEnd(windows);
    QVERIFY(seen(windows) == before);
    QCOMPARE(windows.form1.recording().T1, 0);
}

void OpeningTest::unsavedSamplesAreAskedFor_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("opened");
    QTest::newRow("discard: the file is opened, the samples and their recovery file go")
        << QStringLiteral("Discard") << true;
    QTest::newRow("cancel: nothing is opened") << QStringLiteral("Cancel") << false;
}

void OpeningTest::unsavedSamplesAreAskedFor() {
    QFETCH(QString, answer);
    QFETCH(bool, opened);
    AppWindows windows;
    windows.form1.storeSample(1000, 11);
    QTRY_COMPARE(recoveryFiles(recoveryFolder()).size(), 1);
    QTemporaryDir dir;
    const QString path = savedFile(dir, 10);
    Answering answering(answer);
    drop(windows, path);
    waitForOpenEnd(windows);
    QTRY_COMPARE(answering.texts.size(), 1);
    QVERIFY(answering.texts.front().contains(QLatin1String("have not been saved")));
    QCOMPARE(windows.form1.recording().T1, opened ? 10 : 1);
    QTRY_COMPARE(recoveryFiles(recoveryFolder()).size(), opened ? 0 : 1);
}

#ifdef Q_OS_UNIX
// One file job at a time: while the samples are being saved the file is not opened, and the user is told why. The
// save dialog is Qt's own here; Windows' native one is not driven by keys.
void OpeningTest::openDuringASaveSaysWhyNot() {
    AppWindows windows;
    windows.form1.storeSample(1000, 11);
    QTemporaryDir dir;
    const QString opened = savedFile(dir, 10);
    SaveGate gate;
    windows.form1.setFileJobHookForTesting(gate.hook());
    ModalDriver saving([&](QWidget *modal) {
        typeFileName(modal, dir.filePath(QStringLiteral("copy.csv")));
        return false;
    });
    windows.in1<QPushButton>("Button2")->click();
    QTRY_VERIFY(gate.reached());

    windows.in1<QAction>("MenuItem12")->trigger();
    QTRY_VERIFY(shownOpenNotice());
    const QStringList notices = takeOpenNotices();
    QVERIFY2(notices.front().startsWith(QLatin1String("Open data file: The samples are being saved to ")),
             qPrintable(notices.front()));
    QVERIFY(!QApplication::activeModalWidget());
    gate.open();
    QTRY_VERIFY(!windows.form1.findChild<QDialog *>(QStringLiteral("SaveProgressDialog")));
    // Once the save has ended, the file opens.
    Answering nothingAsked;
    drop(windows, opened);
    waitForOpenEnd(windows);
    QTRY_COMPARE(windows.form1.recording().T1, 10);
    QCOMPARE(nothingAsked.texts, QStringList());
}

// The port command records onto an opened file's samples without emptying them: from the first sample recorded, the
// recovery file holds the whole recording with the file's start line, so a crash loses none of what the window
// shows. Start then begins a recording of this run, with the run's start line.
void OpeningTest::samplesRecordedOntoAnOpenedFileAreProtected() {
    PtyDevice device;
    QVERIFY(device.isValid());
    AppWindows windows;
    const ClockTime runStart = windows.form1.recording().startTime();
    windows.in1<QSlider>("TrackBar1")->setValue(1);
    QTemporaryDir dir;
    drop(windows, savedFile(dir, 1000));
    waitForOpenEnd(windows);
    const auto state = [&] { return windows.form1.recording(); };
    QCOMPARE(state().T1, 1000);

    QCOMPARE(runPortCommand(windows, device.path()), QStringList());
    for (int i = 0; i < 3; ++i) {
        device.write("YY" + QByteArray::number(900 + i) + 'T' + QByteArray::number(20000 + 10 * i) + 'E');
        QTRY_COMPARE(state().T1, 1001 + i);
    }
    // What a killed program leaves: the recovery file as the disk holds it.
    QTRY_COMPARE(readOnlyRecoveryFile().sampleCount(), 1003);
    const RecoveredRecording left = readOnlyRecoveryFile();
    QCOMPARE(left.times()[0], 5000);
    QCOMPARE(left.distances()[999], 200 + 999 % 700);
    QCOMPARE(left.distances()[1002], 902);
    QCOMPARE(left.header.runStart.hour, fileStart.hour);
    QCOMPARE(left.header.runStart.hundredths, fileStart.hundredths);
    QCOMPARE(left.savedUpTo, 0);

    windows.in1<QPushButton>("Button3")->click(); // Stop
    windows.in1<QPushButton>("Button3")->click(); // Start
    QCOMPARE(state().T1, 0);
    QCOMPARE(state().startTime().hour, runStart.hour);
    QCOMPARE(state().startTime().minute, runStart.minute);
    QCOMPARE(state().startTime().second, runStart.second);
    QCOMPARE(state().startTime().hundredths, runStart.hundredths);
}

// The menu command while the device sends: the recording stops first, the samples shown are asked for, then the file.
void OpeningTest::menuCommandWhileRecording() {
    PtyDevice device;
    QVERIFY(device.isValid());
    AppWindows windows;
    windows.in1<QSlider>("TrackBar1")->setValue(1);
    QCOMPARE(runPortCommand(windows, device.path()), QStringList());
    device.write("YY678T12345E");
    QTRY_COMPARE(windows.form1.recording().T1, 1);
    QTemporaryDir dir;
    const QString path = savedFile(dir, 10);
    QStringList asked;
    ModalDriver driver([&](QWidget *modal) {
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            asked.append(box->text());
            const QString answer = asked.size() == 1 ? QStringLiteral("Stop and open") : QStringLiteral("Discard");
            for (QAbstractButton *button : box->buttons()) {
                if (button->text().remove(QLatin1Char('&')) == answer)
                    button->click();
            }
            return true;
        }
        asked.append(modal->windowTitle());
        typeFileName(modal, path);
        return true;
    });
    windows.in1<QAction>("MenuItem12")->trigger();
    waitForOpenEnd(windows);
    QCOMPARE(asked.size(), 3);
    QVERIFY(asked[0].contains(QLatin1String("Stop it and open")));
    QVERIFY(asked[1].contains(QLatin1String("have not been saved")));
    QCOMPARE(asked[2], QStringLiteral("Open data file"));
    QTRY_COMPARE(windows.form1.recording().T1, 10);
    QCOMPARE(windows.in1<QPushButton>("Button3")->text(), QStringLiteral("Start"));
    // The device goes on sending; nothing is recorded until Start.
    device.write("YY680T12445E");
    QVERIFY(passTimerTurns(1, 20));
    QCOMPARE(windows.form1.recording().T1, 10);
}
#endif

QTEST_MAIN(OpeningTest)
#include "tst_opening.moc"
