// A window that is busy (a long repaint, a resize, a menu held open) costs no frame: the recording takes the device's
// frames on a thread of its own while the window's thread is held.
#include "app_windows.h"
#include "port_feed.h"
#include "port_session.h"
#include "pty_device.h"

#include <QElapsedTimer>
#include <QSlider>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>

class BusyWindowTest : public QObject {
    Q_OBJECT
private slots:
    void heldWindowLosesNoFrame();
};

// 500 frames a second, a millisecond period, and the window's thread held for 200 ms inside a handler: every frame
// sent is stored, in order.
void BusyWindowTest::heldWindowLosesNoFrame() {
    PtyDevice device;
    QVERIFY(device.isValid());
    AppWindows windows;
    windows.form1.show();
    windows.form2.show();
    windows.in1<QSlider>("TrackBar1")->setValue(1);
    QCOMPARE(runPortCommand(windows, device.path()), QStringList());

    constexpr int frames = 500;
    std::atomic<bool> sent = false;
    std::thread line([&] {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < frames; ++i) {
            std::this_thread::sleep_until(start + std::chrono::milliseconds(2 * i));
            device.write(deviceFrame(100 + i, 1000 + 2 * i));
        }
        sent = true;
    });
    bool held = false;
    QTimer::singleShot(300, [&] {
        QElapsedTimer busy;
        busy.start();
        while (busy.elapsed() < 200) {
        }
        held = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(sent, 20000);
    line.join();
    QVERIFY(held);
    QTRY_COMPARE(windows.form1.recording().T1, frames);
    const RecordingView recording = windows.form1.recording();
    for (qint32 k = 1; k <= frames; ++k)
        QCOMPARE(recording.TIME[k], 1000 + 2 * (k - 1));
    QCOMPARE(recording.integrity.gaps, 0);
}

QTEST_MAIN(BusyWindowTest)
#include "tst_fault_busy_window.moc"
