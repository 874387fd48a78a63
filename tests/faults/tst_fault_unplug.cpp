// The device pulled out at awkward moments: again after it came back, and while the save dialog is open. The
// recording goes on by itself when the device returns, no sample recorded before the loss is lost, and the user can
// end the wait.
#include "app_windows.h"
#include "error_box.h"
#include "lost_device.h"
#include "port_feed.h"
#include "port_session.h"
#include "replug_device.h"
#include "running_save.h"
#include "timer_turns.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>

class UnplugTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void unplugTwiceWhileTheChartIsOpen();
    void unplugWhileTheSaveDialogIsOpen();
    void userEndsTheWait_data();
    void userEndsTheWait();
    void unplugWhileStopped();

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<ReplugDevice> m_device;
};

namespace {

QList<qint32> storedDistances(AppWindows &windows) {
    const RecordingView state = windows.form1.recording();
    QList<qint32> stored;
    for (qint32 k = 1; k <= state.T1; ++k)
        stored.append(state.PERIODARRAY[k]);
    return stored;
}

} // namespace

void UnplugTest::init() {
    m_folder = std::make_unique<QTemporaryDir>();
    m_device = std::make_unique<ReplugDevice>(m_folder->filePath(QStringLiteral("usb-distance-meter")));
    QVERIFY(m_device->isPlugged());
}

// The first time the device comes back while its notice is still open, and the notice says so. The next loss brings
// a new notice, which the user closes before the device is back: then nothing more is shown.
void UnplugTest::unplugTwiceWhileTheChartIsOpen() {
    AppWindows windows;
    windows.in1<QSlider>("TrackBar1")->setValue(1);
    windows.in1<QPushButton>("Button4")->click();
    QVERIFY(windows.form2.isVisible());
    QCOMPARE(runPortCommand(windows, m_device->path()), QStringList());
    LostDevice::checkOften(windows);
    auto *toggle = windows.in1<QPushButton>("Button3");

    QList<qint32> sent;
    for (int plugged = 1; plugged <= 3; ++plugged) {
        for (int i = 0; i < 2; ++i) {
            sent.append(100 * plugged + i);
            sendPaced(*m_device, deviceFrame(sent.constLast(), 1000 + int(sent.size())));
            QTRY_COMPARE(windows.form1.recording().T1, sent.size());
        }
        if (plugged == 3)
            break;

        m_device->unplug();
        QTRY_VERIFY(LostDevice::notice(windows));
        QMessageBox *notice = LostDevice::notice(windows);
        QVERIFY(notice->text().contains(m_device->path()));
        QCOMPARE(notice->icon(), QMessageBox::Warning);
        // The recording goes on with the port closed, and nothing more is told.
        passTicks(windows, 20);
        QCOMPARE(LostDevice::noticesShown(windows), 1);
        QVERIFY(windows.recording());
        QCOMPARE(toggle->text(), QStringLiteral("Stop"));

        if (plugged == 2)
            notice->button(QMessageBox::Ok)->click();
        m_device->plugIn();
        QTRY_VERIFY(LostDevice::port(windows)->Active());
        if (plugged == 1) {
            QTRY_COMPARE(notice->icon(), QMessageBox::Information);
            QVERIFY(notice->text().contains(QStringLiteral(" and came back at ")));
            QCOMPARE(LostDevice::noticesShown(windows), 1);
            notice->button(QMessageBox::Ok)->click();
        }
        QCOMPARE(LostDevice::noticesShown(windows), 0);
    }

    QCOMPARE(storedDistances(windows), sent);
    QVERIFY(windows.recording());
    QCOMPARE(toggle->text(), QStringLiteral("Stop"));
    QCOMPARE(LostDevice::port(windows)->Device, m_device->path());
    // Plotted one after another after the chart window's two seed points, with the line broken where the device was
    // away. The chart takes what the engine published at its next refresh.
    const LineSeries &series = *windows.form2.Chart1LineSeries1;
    QTRY_COMPARE(series.count(), 2 + sent.size());
    for (qsizetype i = 0; i < sent.size(); ++i) {
        QCOMPARE(series.x(2 + i), double(i));
        QCOMPARE(series.y(2 + i), double(sent[i]));
    }
    QCOMPARE(series.gapStarts(), (std::vector<qsizetype>{4, 6}));
    QVERIFY(windows.form2.isVisible());
    // The chart window's integrity line counts the losses its chart marks.
    const auto *line = windows.form2.findChild<QLabel *>(QStringLiteral("IntegrityLine"));
    QTRY_VERIFY2(line->text().contains(QStringLiteral(" · 2 device losses · ")), qPrintable(line->text()));
}

void UnplugTest::unplugWhileTheSaveDialogIsOpen() {
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("saved.csv"));
    AppWindows windows;
    windows.in1<QSlider>("TrackBar1")->setValue(1);
    QCOMPARE(runPortCommand(windows, m_device->path()), QStringList());
    LostDevice::checkOften(windows);
    sendPaced(*m_device, deviceFrame(678, 12345));
    QTRY_COMPARE(windows.form1.recording().T1, 1);

    // The device goes while the user is choosing a file; the notice comes up beside the save dialog, which the user
    // then finishes.
    QPointer<QFileDialog> saveDialog;
    QTimer finishSave;
    ModalDriver driver([&](QWidget *modal) {
        saveDialog = qobject_cast<QFileDialog *>(modal);
        // Should the loss never be told, the dialog gives up rather than wait for ever.
        QTimer::singleShot(20000, saveDialog, &QDialog::reject);
        m_device->unplug();
        connect(&finishSave, &QTimer::timeout, saveDialog, [&] {
            if (!LostDevice::notice(windows))
                return;
            finishSave.stop();
            // Typed, as a user does: selectFile() of a path in another folder may take effect only once the dialog
            // has read that folder, after the click.
            saveDialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(target);
            saveDialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Save)->click();
        });
        finishSave.start(5);
        return false;
    });
    windows.in1<QPushButton>("Button2")->click();
    waitForSaveEnd(windows);

    QVERIFY(LostDevice::notice(windows));
    QVERIFY(!LostDevice::port(windows)->Active());
    QCOMPARE(windows.form1.recording().T1, 1);
    QFile saved(target);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QVERIFY(saved.readAll().endsWith("\r\n1; 12345;678\r\n"));

    m_device->plugIn();
    QTRY_VERIFY(LostDevice::port(windows)->Active());
    sendPaced(*m_device, deviceFrame(679, 12445));
    QTRY_COMPARE(windows.form1.recording().T1, 2);
}

void UnplugTest::userEndsTheWait_data() {
    QTest::addColumn<bool>("portCommand");

    QTest::newRow("Stop") << false;
    QTest::newRow("port command, dialog cancelled") << true;
}

// The port connection command works as it always did: with the device still away the port does not open, and that
// is an error like any failed opening.
void UnplugTest::userEndsTheWait() {
    QFETCH(bool, portCommand);

    AppWindows windows;
    QCOMPARE(runPortCommand(windows, m_device->path()), QStringList());
    LostDevice::checkOften(windows);
    TSerialPort *port = LostDevice::port(windows);
    m_device->unplug();
    QTRY_VERIFY(port->waitingForDevice());

    if (portCommand) {
        QCOMPARE(runPortCommand(windows, QString(), false),
                 QStringList{ErrorBox::text(QStringLiteral("Could not open device ") + m_device->path())});
        QVERIFY(windows.recording());
    } else {
        windows.in1<QPushButton>("Button3")->click();
        QVERIFY(!windows.recording());
    }
    QVERIFY(!port->waitingForDevice());
    // The notice, still open, no longer says that the device is waited for.
    QMessageBox *notice = LostDevice::notice(windows);
    QVERIFY(notice);
    QCOMPARE(notice->icon(), QMessageBox::Information);
    QVERIFY2(notice->text().contains(QStringLiteral("no longer waits")), qPrintable(notice->text()));
    QCOMPARE(LostDevice::noticesShown(windows), 1);
    QSignalSpy opened(port, &TSerialPort::opened);
    m_device->plugIn();
    // Ten periods: a watch still running would have opened the port by now.
    QVERIFY(passTimerTurns(LostDevice::checkMs, 10));
    QCOMPARE(opened.count(), 0);
    QVERIFY(!port->Active());
}

// A device lost after Stop: the notice neither promises that the recording goes on nor points to a Stop the window
// does not offer. The port still comes back by itself, and the recording stays stopped with its samples.
void UnplugTest::unplugWhileStopped() {
    AppWindows windows;
    windows.in1<QSlider>("TrackBar1")->setValue(1);
    QCOMPARE(runPortCommand(windows, m_device->path()), QStringList());
    LostDevice::checkOften(windows);
    sendPaced(*m_device, deviceFrame(321, 1500));
    QTRY_COMPARE(windows.form1.recording().T1, 1);
    auto *toggle = windows.in1<QPushButton>("Button3");
    toggle->click();
    QCOMPARE(toggle->text(), QStringLiteral("Start"));

    m_device->unplug();
    QTRY_VERIFY(LostDevice::notice(windows));
    const QString text = LostDevice::notice(windows)->text();
    QVERIFY2(text.contains(QStringLiteral("while the recording was stopped")), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("goes on")) && !text.contains(QStringLiteral("use Stop")), qPrintable(text));
    QVERIFY(LostDevice::port(windows)->waitingForDevice());

    m_device->plugIn();
    QTRY_VERIFY(LostDevice::port(windows)->Active());
    QTRY_VERIFY(LostDevice::notice(windows)->text().contains(QStringLiteral(" and came back at ")));
    QVERIFY(!windows.recording());
    QCOMPARE(storedDistances(windows), QList<qint32>{321});
}

QTEST_MAIN(UnplugTest)
#include "tst_fault_unplug.moc"
