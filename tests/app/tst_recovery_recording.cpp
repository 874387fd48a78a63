// The recording in the main window is written to its recovery file as it goes, the file ends with the recording, and
// a recording that cannot be protected is told once and goes on.
#include "app_windows.h"
#include "port_session.h"
#include "pty_device.h"

#include <QFile>
#include <QSlider>

namespace {

QStringList recoveryFiles() {
    return QDir(recoveryFolder()).entryList({QStringLiteral("*.recovery")}, QDir::Files);
}

RecoveredRecording readOnlyFile() {
    const QStringList files = recoveryFiles();
    if (files.size() != 1)
        return {};
    QFile file(recoveryFolder() + QLatin1Char('/') + files.front());
    return file.open(QIODevice::ReadOnly) ? readRecovery(file.readAll()) : RecoveredRecording{};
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
        QTRY_COMPARE(readOnlyFile().sampleCount(), i + 1);
    }
    QCOMPARE(readOnlyFile().distances, (std::vector<qint32>{678, 680, 1024}));
    QCOMPARE(readOnlyFile().header.runStart.hour, windows.form1.recording().HOUR1);

    // Clear ends the recording: its file goes, and the next sample begins a new one.
    windows.in1<QPushButton>("Button5")->click();
    QTRY_COMPARE(recoveryFiles(), QStringList());
    device.write("YY700T13000E");
    QTRY_COMPARE(readOnlyFile().distances, std::vector<qint32>{700});

    // Closing with the samples discarded leaves nothing for the next start.
    ModalDriver discarding([](QWidget *modal) {
        qobject_cast<QMessageBox *>(modal)->button(QMessageBox::Discard)->click();
        return false;
    });
    windows.form1.close();
    QCOMPARE(discarding.answered(), 1);
    QTRY_COMPARE(recoveryFiles(), QStringList());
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
