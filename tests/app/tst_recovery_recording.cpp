// The recording in the main window is written to its recovery file as it goes, the file ends with the recording, and
// a recording that cannot be protected is told once and goes on.
#include "app_windows.h"
#include "recovery_writer.h"
#include "port_session.h"
#include "pty_device.h"

#include <QFile>
#include <QSlider>

namespace {

std::vector<qint32> distancesOf(const RecoveredRecording &recording) {
    return {recording.distances().begin(), recording.distances().end()};
}

QList<QMessageBox *> visibleNotices() {
    QList<QMessageBox *> notices;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<QMessageBox *>(window);
        if (box && box->isVisible() && box->objectName() == QLatin1String("RecoveryNotice"))
            notices.append(box);
    }
    return notices;
}

} // namespace

class RecoveryRecordingTest : public QObject {
    Q_OBJECT
private slots:
    void fileFollowsTheRecording();
    void unprotectedRecordingIsToldOnce();
};

void RecoveryRecordingTest::fileFollowsTheRecording() {
    PtyDevice device;
    QVERIFY(device.isValid());
    AppWindows windows;
    windows.form1.show();
    windows.in1<QSlider>("TrackBar1")->setValue(1);
    QCOMPARE(runPortCommand(windows, device.path()), QStringList());
    const QByteArray frames[] = {"YY678T12345E", "YY680T12445E", "YY1024T12545E"};
    for (int i = 0; i < 3; ++i) {
        device.write(frames[i]);
        QTRY_COMPARE(windows.form1.recording().T1, i + 1);
        QTRY_COMPARE(readOnlyRecoveryFile().sampleCount(), i + 1);
    }
    QCOMPARE(distancesOf(readOnlyRecoveryFile()), (std::vector<qint32>{678, 680, 1024}));
    QCOMPARE(readOnlyRecoveryFile().header.runStart.hour, windows.form1.recording().startTime().hour);
    const QStringList first = recoveryFiles(recoveryFolder());

    // Clear ends the recording, whose samples were never saved: its file stays for the next start, and the next
    // sample begins a new one.
    windows.in1<QPushButton>("Button5")->click();
    device.write("YY700T13000E");
    QTRY_COMPARE(recoveryFiles(recoveryFolder()).size(), 2);
    QVERIFY(recoveryFiles(recoveryFolder()).contains(first.front()));
    QString error;
    QCOMPARE(distancesOf(readRecoveryFile(first.front(), error)), (std::vector<qint32>{678, 680, 1024}));

    // Closing with the samples discarded leaves the earlier recording's file alone, and nothing of this one.
    ModalDriver discarding([](QWidget *modal) {
        qobject_cast<QMessageBox *>(modal)->button(QMessageBox::Discard)->click();
        return false;
    });
    windows.form1.close();
    QCOMPARE(discarding.answered(), 1);
    QTRY_COMPARE(recoveryFiles(recoveryFolder()), first);
}

void RecoveryRecordingTest::unprotectedRecordingIsToldOnce() {
    PtyDevice device;
    QVERIFY(device.isValid());
    AppWindows windows;
    // A file where the folder should be: the folder cannot be made.
    QVERIFY(QDir().mkpath(QFileInfo(recoveryFolder()).path()));
    QFile blocker(recoveryFolder());
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    windows.form1.show();
    windows.in1<QSlider>("TrackBar1")->setValue(1);
    QCOMPARE(runPortCommand(windows, device.path()), QStringList());
    for (int i = 0; i < 5; ++i) {
        device.write(QByteArray("YY70") + QByteArray::number(i) + "T13000E");
        QTRY_COMPARE(windows.form1.recording().T1, i + 1);
    }
    QTRY_COMPARE(visibleNotices().size(), 1);
    QVERIFY(visibleNotices().front()->text().contains(QDir::toNativeSeparators(recoveryFolder())));
    device.write("YY800T14000E");
    QTRY_COMPARE(windows.form1.recording().T1, 6);
    QTest::qWait(3 * RecoveryWriter::handOffInterval.count());
    QCOMPARE(visibleNotices().size(), 1);
    QCOMPARE(windows.form1.recording().PERIODARRAY[6], 800);
    QFile::remove(recoveryFolder());
}

QTEST_MAIN(RecoveryRecordingTest)
#include "tst_recovery_recording.moc"
