// The chart window's integrity line, with the real windows and a pseudo-terminal for the device whose frames cross
// the line byte by byte.
#include "app_windows.h"
#include "port_feed.h"
#include "port_session.h"
#include "pty_device.h"

#include <QLabel>
#include <QLineEdit>
#include <QSlider>

class IntegrityLineTest : public QObject {
    Q_OBJECT
private slots:
    void tellsGapsRestartsAndRejectedReads();
};

void IntegrityLineTest::tellsGapsRestartsAndRejectedReads() {
    PtyDevice device;
    QVERIFY(device.isValid());
    AppWindows windows;
    windows.in1<QSlider>("TrackBar1")->setValue(1);
    QCOMPARE(runPortCommand(windows, device.path()), QStringList());
    const auto *line = windows.form2.findChild<QLabel *>(QStringLiteral("IntegrityLine"));
    QVERIFY(line);
    QCOMPARE(line->text(), QStringLiteral("0 samples · – frames/s · 0 gaps · 0 restarts · 0 device losses · "
                                          "0 rejected reads"));

    // Each frame once the one before is stored: a chunk gives one sample, so frames read together would be missed
    // by the program, not by the line.
    qint32 stored = 0;
    const auto send = [&](int deviceMs) {
        sendPaced(device, deviceFrame(200 + stored % 50, deviceMs));
        ++stored;
        QTRY_COMPARE(windows.form1.recording().T1, stored);
    };
    // 100 frames a second; 50 frames missing; the device restarting.
    for (int k = 0; k < 20; ++k)
        send(1000 + 10 * k);
    for (int k = 0; k < 20; ++k)
        send(1700 + 10 * k);
    // Too short a distance: the read is rejected, and it must be read before the next frame follows.
    sendPaced(device, deviceFrame(5, 2000));
    QTRY_COMPARE(windows.in1<QLineEdit>("Edit6")->text(), QStringLiteral("YY5T2000E"));
    for (int k = 0; k < 20; ++k)
        send(500 + 10 * k);

    // 60 frames in 1.09 s of the device clock: the missed ones lower the rate.
    QTRY_COMPARE(line->text(), QStringLiteral("60 samples · 54.1 frames/s · 1 gap (50 frames missed, longest "
                                              "510 ms) · 1 restart · 0 device losses · 1 rejected read"));
    // The device-time axis adds the segments up, with a step for the restart.
    QCOMPARE(Form2->Chart1LineSeries1->xOn(XAxis::DeviceTime, Form2->Chart1LineSeries1->count() - 1), 1.09);

    windows.in1<QPushButton>("Button5")->click();
    QTRY_COMPARE(line->text(), QStringLiteral("0 samples · – frames/s · 0 gaps · 0 restarts · 0 device losses · "
                                              "0 rejected reads"));
}

QTEST_MAIN(IntegrityLineTest)
#include "tst_integrity_line.moc"
