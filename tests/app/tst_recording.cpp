#include "app_windows.h"
#include "error_box.h"
#include "lost_device.h"
#include "port_feed.h"
#include "port_session.h"
#include "pty_device.h"
#include "tserialport.h"

#include <QAction>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSlider>
#include <QTimer>

namespace {

QString text(AppWindows &windows, const char *edit) {
    return windows.in1<QLineEdit>(edit)->text();
}

QList<QPointF> distanceSeries() {
    QList<QPointF> points;
    for (qsizetype i = 0; i < Form2->Chart1LineSeries1->count(); ++i)
        points.append({Form2->Chart1LineSeries1->x(i), Form2->Chart1LineSeries1->y(i)});
    return points;
}

} // namespace

class RecordingTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void framesReachReadoutStoreAndChart();
    void startStopClearAndMenus();
    void recordingBeginsWithFreshFrames();
    void sliderSetsThePeriod();
    void missingDeviceIsReported();
    void unplugShowsOneNoticeAndPortCommandTakesOver();

private:
    std::unique_ptr<PtyDevice> m_device;
};

void RecordingTest::init() {
    m_device = std::make_unique<PtyDevice>();
    QVERIFY(m_device->isValid());
}

void RecordingTest::framesReachReadoutStoreAndChart() {
    AppWindows windows;
    windows.in1<QSlider>("TrackBar1")->setValue(1);
    QCOMPARE(runPortCommand(windows, m_device->path()), QStringList());
    QVERIFY(windows.recording());
    QCOMPARE(windows.in1<QPushButton>("Button3")->text(), QStringLiteral("Stop"));

    m_device->write("YY007T000456E\r\n");
    QTRY_COMPARE(windows.form1.recording().T1, 1);
    // The fields follow at the screen's next refresh, all at once.
    QTRY_COMPARE(text(windows, "Edit5"), QStringLiteral("007"));
    QCOMPARE(text(windows, "Edit8"), QStringLiteral("000456"));
    QCOMPARE(text(windows, "Edit4") + text(windows, "Edit3") + text(windows, "Edit2") + text(windows, "Edit1"),
             QStringLiteral("000000456"));
    QCOMPARE(text(windows, "Edit6"), QStringLiteral("YY007T000456E\r\n"));
    QCOMPARE(windows.form1.recording().TIME[1], 456);
    QCOMPARE(windows.form1.recording().PERIODARRAY[1], 7);
    // Without a Start the samples follow the chart window's seed points.
    QTRY_COMPARE(distanceSeries(), (QList<QPointF>{{50, 0}, {0, 0}, {0, 7}}));

    // Two frames in one chunk, a period apart by the device's clock: both are stored, and the readout shows the
    // newer.
    m_device->write("YY123T3723456EYY124T3723457E");
    QTRY_COMPARE(windows.form1.recording().T1, 3);
    QTRY_COMPARE(text(windows, "Edit4") + text(windows, "Edit3") + text(windows, "Edit2") + text(windows, "Edit1"),
                 QStringLiteral("010203457"));
    QCOMPARE(text(windows, "Edit5"), QStringLiteral("124"));
    QTRY_COMPARE(distanceSeries().constLast(), QPointF(2, 124));
    QCOMPARE(distanceSeries().at(distanceSeries().size() - 2), QPointF(1, 123));
    // The chart refers to the stored samples: it holds no copy of them beside its seed points.
    QCOMPARE(Form2->Chart1LineSeries1->copiedCount(), 2);

    // A rejected chunk shows only in the raw-text field; bytes that are not text stay bytes.
    m_device->write("YY5T456E\xb5");
    QTRY_COMPARE(text(windows, "Edit6"), QStringLiteral("YY5T456E\u00b5"));
    QCOMPARE(text(windows, "Edit5"), QStringLiteral("124"));
    QCOMPARE(windows.form1.recording().T1, 3);
    QCOMPARE(windows.form1.recording().XX, 3);

    // Ticks with nothing waiting change nothing.
    windows.in1<QLineEdit>("Edit6")->setText(QStringLiteral("typed"));
    passTicks(windows, 5);
    QCOMPARE(text(windows, "Edit6"), QStringLiteral("typed"));
    QCOMPARE(windows.form1.recording().T1, 3);
}

void RecordingTest::startStopClearAndMenus() {
    AppWindows windows;
    windows.in1<QSlider>("TrackBar1")->setValue(1);
    auto *toggle = windows.in1<QPushButton>("Button3");
    auto record = [&](const QByteArray &frame, int expectedCount) {
        m_device->write(frame);
        QTRY_COMPARE(windows.form1.recording().T1, expectedCount);
    };

    // "Stop" while stopped does nothing.
    windows.in1<QAction>("MenuItem9")->trigger();
    QVERIFY(!windows.recording());
    QCOMPARE(toggle->text(), QStringLiteral("Start"));

    QCOMPARE(runPortCommand(windows, m_device->path()), QStringList());
    record("YY11T1000E", 1);
    record("YY12T1100E", 2);

    // "Start" while recording does nothing; "Stop" stops and keeps the samples.
    windows.in1<QAction>("MenuItem8")->trigger();
    QCOMPARE(windows.form1.recording().T1, 2);
    windows.in1<QAction>("MenuItem9")->trigger();
    QVERIFY(!windows.recording());
    QCOMPARE(toggle->text(), QStringLiteral("Start"));
    windows.in1<QAction>("MenuItem9")->trigger();
    QCOMPARE(windows.form1.recording().T1, 2);

    // The port connection command resumes without emptying anything: the next sample is number 3 at x = 2.
    QCOMPARE(runPortCommand(windows, QString(), false), QStringList());
    QVERIFY(windows.recording());
    QCOMPARE(toggle->text(), QStringLiteral("Stop"));
    record("YY13T1200E", 3);
    QTRY_COMPARE(distanceSeries().constLast(), QPointF(2, 13));

    // Stop, then Start: a new recording.
    toggle->click();
    QCOMPARE(toggle->text(), QStringLiteral("Start"));
    windows.in1<QAction>("MenuItem8")->trigger();
    QVERIFY(windows.recording());
    QCOMPARE(toggle->text(), QStringLiteral("Stop"));
    QCOMPARE(windows.form1.recording().T1, 0);
    QCOMPARE(distanceSeries(), (QList<QPointF>{{0, 0}}));
    record("YY21T1300E", 1);
    record("YY22T1400E", 2);
    QTRY_COMPARE(distanceSeries(), (QList<QPointF>{{0, 0}, {0, 21}, {1, 22}}));

    // Clear while recording: the recording goes on from sample 1; the readout keeps all but the distance.
    windows.in1<QAction>("MenuItem6")->trigger();
    QVERIFY(windows.recording());
    QTRY_COMPARE(text(windows, "Edit5"), QStringLiteral("0"));
    QCOMPARE(text(windows, "Edit8"), QStringLiteral("1400"));
    QCOMPARE(windows.form1.recording().T1, 0);
    QCOMPARE(distanceSeries(), (QList<QPointF>{{0, 0}}));
    record("YY31T1500E", 1);
    QTRY_COMPARE(distanceSeries(), (QList<QPointF>{{0, 0}, {0, 31}}));

    // Clear while stopped leaves the timer off.
    toggle->click();
    windows.in1<QPushButton>("Button5")->click();
    QVERIFY(!windows.recording());
    QCOMPARE(windows.form1.recording().T1, 0);
}

// Frames the device sent while nothing recorded wait in the port; Start, and the port command that resumes a
// recording, begin with frames that arrive after them, even where the waiting bytes end inside a frame.
void RecordingTest::recordingBeginsWithFreshFrames() {
    AppWindows windows;
    windows.in1<QSlider>("TrackBar1")->setValue(1);
    const auto *port = windows.form1.findChild<TSerialPort *>(QStringLiteral("SerialPort1"));
    const auto recording = [&] { return windows.form1.recording(); };
    QCOMPARE(runPortCommand(windows, m_device->path()), QStringList());
    QCOMPARE(sendPaced(*m_device, "YY11T1000E"), 10);
    QTRY_COMPARE(recording().T1, 1);
    const auto sendWhileStopped = [&](const QByteArray &stale) {
        windows.in1<QPushButton>("Button3")->click();
        QVERIFY(!windows.recording());
        QCOMPARE(sendPaced(*m_device, stale), stale.size());
        QTRY_COMPARE(port->bytesWaiting(), stale.size());
    };

    sendWhileStopped("YY40T2000EYY41T2100EYY42T22");
    windows.in1<QPushButton>("Button3")->click();
    QCOMPARE(sendPaced(*m_device, "00E\r\nYY50T3000E"), 15);
    QTRY_COMPARE(recording().T1, 1);
    QCOMPARE(recording().TIME[1], 3000);

    // The port command resumes the recording: the store keeps its samples, the stale frames are not among them.
    sendWhileStopped("YY43T3100EYY44T31");
    QCOMPARE(runPortCommand(windows, QString(), false), QStringList());
    QCOMPARE(sendPaced(*m_device, "50E\r\nYY51T3200E"), 15);
    QTRY_COMPARE(recording().T1, 2);
    QCOMPARE(recording().TIME[2], 3200);
    QCOMPARE(recording().integrity.rejectedReads, 0);
}

void RecordingTest::sliderSetsThePeriod() {
    AppWindows windows;
    auto *slider = windows.in1<QSlider>("TrackBar1");
    for (int period : {1, 1000, 250}) {
        slider->setValue(period);
        QCOMPARE(windows.form1.session().period(), period);
        QCOMPARE(text(windows, "Edit7"), QString::number(period));
    }
    QVERIFY(!windows.recording());
}

void RecordingTest::missingDeviceIsReported() {
    AppWindows windows;
    const QStringList errors = runPortCommand(windows, QStringLiteral("/dev/no-such-device"));
    QCOMPARE(errors, QStringList{ErrorBox::text(QStringLiteral("Could not open device /dev/no-such-device"))});
    QVERIFY(!windows.recording());
    QCOMPARE(windows.in1<QPushButton>("Button3")->text(), QStringLiteral("Start"));
}

// The loss is told in a notice that blocks nothing; the port connection command, used while the program still waits
// for the device, opens the dialog as always and takes over.
void RecordingTest::unplugShowsOneNoticeAndPortCommandTakesOver() {
    AppWindows windows;
    windows.in1<QSlider>("TrackBar1")->setValue(1);
    QCOMPARE(runPortCommand(windows, m_device->path()), QStringList());
    m_device->write("YY40T2000E");
    QTRY_COMPARE(windows.form1.recording().T1, 1);

    {
        ModalDriver modals([](QWidget *) { return true; });
        m_device->closeMaster();
        QTRY_VERIFY(LostDevice::notice(windows));
        passTicks(windows, 20);
        QCOMPARE(modals.answered(), 0);
    }
    QMessageBox *notice = LostDevice::notice(windows);
    QCOMPARE(notice->icon(), QMessageBox::Warning);
    QCOMPARE(notice->standardButtons(), QMessageBox::Ok);
    QVERIFY(!notice->isModal());
    QVERIFY(notice->text().startsWith(QStringLiteral("The device ") + m_device->path() +
                                      QStringLiteral(" was disconnected at ")));
    QCOMPARE(LostDevice::noticesShown(windows), 1);
    QVERIFY(LostDevice::port(windows)->waitingForDevice());
    QVERIFY(windows.recording());
    QCOMPARE(windows.form1.recording().T1, 1);

    PtyDevice replugged;
    QCOMPARE(runPortCommand(windows, replugged.path()), QStringList());
    QVERIFY(!LostDevice::port(windows)->waitingForDevice());
    // The first device is no longer followed, and its notice no longer says it is.
    QCOMPARE(LostDevice::notice(windows), notice);
    QCOMPARE(notice->icon(), QMessageBox::Information);
    QVERIFY2(!notice->text().contains(QStringLiteral("opens again by itself")), qPrintable(notice->text()));
    replugged.write("YY41T2100E");
    QTRY_COMPARE(windows.form1.recording().T1, 2);
    QCOMPARE(windows.form1.recording().PERIODARRAY[1], 40);
    QCOMPARE(windows.form1.recording().PERIODARRAY[2], 41);
    // After the two seed points and the first sample.
    QTRY_COMPARE(Form2->Chart1LineSeries1->gapStarts(), std::vector<qsizetype>{3});
}

QTEST_MAIN(RecordingTest)
#include "tst_recording.moc"
