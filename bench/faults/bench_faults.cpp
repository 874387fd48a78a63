// How long the window is busy when the line delivers junk: the longest polling tick, and the longest single event of
// any kind, while the real main window (and the chart window) take chunks of noise, NUL bytes, a chunk as large as
// the port holds, and ten thousand frames at once. The window stays responsive when no event takes more than 50 ms.
// Prints numbers; never fails.
#include "app_windows.h"
#include "port_feed.h"
#include "port_session.h"
#include "pty_device.h"
#include "tick_timer.h"
#include "tserialport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSlider>
#include <QTimer>

#include <cstdio>

namespace {

constexpr double responsiveLimitMs = 50;

// Times every event the application delivers; the polling timer's own events are the ticks.
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override {
        if (m_depth++ > 0) {
            // Sent from inside another event's handling: already part of that one's time.
            const bool handled = QApplication::notify(receiver, event);
            --m_depth;
            return handled;
        }
        QElapsedTimer clock;
        clock.start();
        const bool handled = QApplication::notify(receiver, event);
        const qint64 ns = clock.nsecsElapsed();
        --m_depth;
        longestEventNs = qMax(longestEventNs, ns);
        // The polling timer receives nothing but its ticks.
        if (receiver == polled) {
            ++ticks;
            longestTickNs = qMax(longestTickNs, ns);
        }
        return handled;
    }

    void restartCounts() {
        ticks = 0;
        longestTickNs = 0;
        longestEventNs = 0;
    }

    QObject *polled = nullptr;
    qint64 ticks = 0;
    qint64 longestTickNs = 0;
    qint64 longestEventNs = 0;

private:
    int m_depth = 0;
};

void runEventsFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void report(const char *name, qint64 bytes, const TimedApplication &app, qint32 samples) {
    const double tickMs = double(app.longestTickNs) / 1e6;
    const double eventMs = double(app.longestEventNs) / 1e6;
    std::printf("case=\"%s\" bytes=%lld ticks=%lld samples=%d max_tick_ms=%.2f max_event_ms=%.2f within_%.0f_ms=%s\n",
                name, static_cast<long long>(bytes), static_cast<long long>(app.ticks), samples, tickMs, eventMs,
                responsiveLimitMs, qMax(tickMs, eventMs) <= responsiveLimitMs ? "yes" : "no");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[]) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TimedApplication app(argc, argv);
    AppWindows windows;
    windows.form1.show();
    windows.form2.show();
    PtyDevice device;
    windows.in1<QSlider>("TrackBar1")->setValue(1);
    runPortCommand(windows, device.path());
    app.polled = windows.in1<TickTimer>("Timer1");
    const auto *line = windows.form1.findChild<TSerialPort *>(QStringLiteral("SerialPort1"));

    // Each chunk gathers in the port while the window is busy; the next tick then reads it whole.
    const QByteArray first = deviceFrame(123, 4567);
    const std::pair<const char *, QByteArray> chunks[] = {
        {"line noise 64 KiB", lineNoise(64 * 1024, 1)},
        {"NUL bytes 4 KiB", QByteArray(4096, '\0')},
        {"frame, then any bytes up to all the port holds (1 MiB)",
         first + anyBytes(TSerialPort::ReadBufferBytes - first.size(), 3)},
        {"10000 frames", frameRun(10000)},
    };
    for (const auto &[name, chunk] : chunks) {
        app.restartCounts();
        if (!deliverUnread(device, *line, chunk)) {
            std::printf("case=\"%s\" the port did not take the chunk\n", name);
            return 0;
        }
        // The tick that takes the chunk, then the repaints it causes.
        runEventsFor(300);
        report(name, chunk.size(), app, windows.form1.recording().T1);
    }

    // A line that never stops: frames drowned in any bytes, as fast as the line takes them, for three seconds.
    qint64 streamed = 0;
    app.restartCounts();
    const qint32 before = windows.form1.recording().T1;
    QElapsedTimer clock;
    clock.start();
    for (int block = 0; clock.elapsed() < 3000; ++block) {
        streamed += device.write(deviceFrame(200 + block % 700, 1000 + block) + anyBytes(4096, quint32(block)));
        runEventsFor(1);
    }
    report("frames in any bytes, streamed for 3 s", streamed, app, windows.form1.recording().T1 - before);
    return 0;
}
