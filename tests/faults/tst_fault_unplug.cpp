// The device pulled out at awkward moments: again after being plugged back in, and while the save dialog is open.
// Each loss is reported once and closes the port; no sample recorded before it is lost.
#include "app_windows.h"
#include "port_feed.h"
#include "port_session.h"
#include "pty_device.h"
#include "tserialport.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QPointer>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>

class UnplugTest : public QObject {
    Q_OBJECT
private slots:
    void unplugTwiceWhileTheChartIsOpen();
    void unplugWhileTheSaveDialogIsOpen();
};

namespace {

TSerialPort *serialPort(AppWindows &windows) {
    return windows.form1.findChild<TSerialPort *>(QStringLiteral("SerialPort1"));
}

// Answers the error boxes that open with OK and collects their texts.
struct ErrorBoxAnswers {
    QStringList texts;
    ModalDriver driver{[this](QWidget *modal) {
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            texts.append(box->text());
            box->defaultButton()->click();
        }
        return true;
    }};
};

} // namespace

void UnplugTest::unplugTwiceWhileTheChartIsOpen() {
    AppWindows windows;
    windows.in1<QSlider>("TrackBar1")->setValue(1);
    windows.in1<QPushButton>("Button4")->click();
    QVERIFY(windows.form2.isVisible());

    QList<qint32> sent;
    std::unique_ptr<PtyDevice> device;
    for (int plugged = 1; plugged <= 3; ++plugged) {
        device = std::make_unique<PtyDevice>();
        QVERIFY(device->isValid());
        QCOMPARE(runPortCommand(windows, device->path()), QStringList());
        for (int i = 0; i < 2; ++i) {
            sent.append(100 * plugged + i);
            sendPaced(*device, deviceFrame(sent.constLast(), 1000 + int(sent.size())));
            QTRY_COMPARE(windows.form1.recording().T1, sent.size());
        }
        if (plugged == 3)
            break;

        ErrorBoxAnswers errors;
        device->closeMaster();
        QTRY_VERIFY(!serialPort(windows)->Active());
        QTRY_COMPARE(errors.texts.size(), 1);
        // The recording goes on with the port closed, and nothing more is reported.
        QSignalSpy ticks(windows.in1<QTimer>("Timer1"), &QTimer::timeout);
        QTRY_VERIFY(ticks.count() >= 20);
        QCOMPARE(errors.texts.size(), 1);
        QVERIFY(errors.texts.constFirst().contains(device->path()));
    }

    const RecordingState &state = windows.form1.recording();
    QList<qint32> stored;
    for (qint32 k = 1; k <= state.T1; ++k)
        stored.append(state.PERIODARRAY[k]);
    QCOMPARE(stored, sent);
    // Plotted one after another, the first after the chart window's two seed points.
    const LineSeries &series = *windows.form2.Chart1LineSeries1;
    QCOMPARE(series.count(), 2 + sent.size());
    for (qsizetype i = 0; i < sent.size(); ++i) {
        QCOMPARE(series.x(2 + i), double(i));
        QCOMPARE(series.y(2 + i), double(sent[i]));
    }
    QVERIFY(windows.form2.isVisible());
}

void UnplugTest::unplugWhileTheSaveDialogIsOpen() {
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("saved.csv"));
    PtyDevice device;
    QVERIFY(device.isValid());
    AppWindows windows;
    windows.in1<QSlider>("TrackBar1")->setValue(1);
    QCOMPARE(runPortCommand(windows, device.path()), QStringList());
    sendPaced(device, deviceFrame(678, 12345));
    QTRY_COMPARE(windows.form1.recording().T1, 1);

    // The device goes while the user is choosing a file; the loss is reported over the save dialog, which the user
    // then finishes.
    QStringList errors;
    QPointer<QFileDialog> saveDialog;
    ModalDriver driver([&](QWidget *modal) {
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            errors.append(box->text());
            box->defaultButton()->click();
            return true;
        }
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        if (!saveDialog) {
            saveDialog = dialog;
            // Should the loss never be reported, the dialog gives up rather than wait for ever.
            QTimer::singleShot(20000, dialog, &QDialog::reject);
            device.closeMaster();
            return true;
        }
        dialog->selectFile(target);
        dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Save)->click();
        return false;
    });
    windows.in1<QPushButton>("Button2")->click();

    QCOMPARE(errors.size(), 1);
    QVERIFY(errors.constFirst().contains(device.path()));
    QVERIFY(!serialPort(windows)->Active());
    QCOMPARE(windows.form1.recording().T1, 1);
    QFile saved(target);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QVERIFY(saved.readAll().endsWith("\r\n1; 12345;678\r\n"));
}

QTEST_MAIN(UnplugTest)
#include "tst_fault_unplug.moc"
