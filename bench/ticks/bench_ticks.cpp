// How often the polling timer really ticks, and what one tick costs, with the real main window and the chart window
// shown on an X server (Xvfb, or offscreen with --offscreen) while a pseudo-terminal device streams frames. The cost
// of a tick is taken with a thousand and with a million samples stored: it must not grow with the recording. Last,
// the share of a stored sample's cost that keeps the recording's integrity figures.
// Prints numbers; never fails.
#include "pty_device.h"
#include "recording_integrity.h"
#include "tform1.h"
#include "tform2.h"
#include "tform3.h"
#include "tick_timer.h"
#include "virtual_display.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSlider>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <thread>
#include <vector>

namespace {

// The user-interface thread's own time: ticks, repaints, reading the port. The streaming thread is not the program.
double threadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Times the paint events of one widget.
class PaintTimedApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override {
        if (receiver != timed || event->type() != QEvent::Paint)
            return QApplication::notify(receiver, event);
        QElapsedTimer clock;
        clock.start();
        const bool handled = QApplication::notify(receiver, event);
        paintNs += clock.nsecsElapsed();
        ++paints;
        return handled;
    }
    void restartCounts() {
        paints = 0;
        paintNs = 0;
    }

    QObject *timed = nullptr;
    qint64 paints = 0;
    qint64 paintNs = 0;
};

// Streams frames at about `rate` per second from its own thread, like a device on the line.
class FrameStreamer {
public:
    FrameStreamer(PtyDevice &device, int rate)
        : m_thread([this, &device, rate] {
              const auto step = std::chrono::nanoseconds(1'000'000'000 / rate);
              auto next = std::chrono::steady_clock::now();
              for (qint64 ms = 1000; !m_stop; ms += 1) {
                  device.write("YY" + QByteArray::number(100 + ms % 900) + 'T' + QByteArray::number(ms) + 'E');
                  next += step;
                  std::this_thread::sleep_until(next);
              }
          }) {}
    ~FrameStreamer() {
        m_stop = true;
        m_thread.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

void runEventsFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char *argv[]) {
    VirtualDisplay display(!(argc > 1 && std::strcmp(argv[1], "--offscreen") == 0));
    PaintTimedApplication app(argc, argv);
    // The recording's recovery file goes to Qt's test folder, not among the user's own.
    QStandardPaths::setTestModeEnabled(true);
    TForm1 form1;
    Form1 = &form1;
    TForm2 form2;
    Form2 = &form2;
    TForm3 form3;
    Form3 = &form3;
    form1.show();
    form2.show();

    PtyDevice device;
    FrameStreamer streamer(device, 2000);

    // The port connection command, with the dialog answered by typing the device path.
    QTimer::singleShot(50, [&] {
        QWidget *dialog = QApplication::activeModalWidget();
        dialog->findChild<QComboBox *>(QStringLiteral("ComComboBox1"))->setEditText(device.path());
        dialog->findChild<QPushButton *>(QStringLiteral("Button1"))->click();
    });
    form1.findChild<QPushButton *>(QStringLiteral("Button1"))->click();

    auto *timer = form1.findChild<TickTimer *>(QStringLiteral("Timer1"));
    auto *slider = form1.findChild<QSlider *>(QStringLiteral("TrackBar1"));
    qint64 ticks = 0;
    QElapsedTimer sinceStart;
    sinceStart.start();
    qint64 firstTickNs = 0;
    qint64 lastTickNs = 0;
    QObject::connect(timer, &TickTimer::timeout, [&] {
        lastTickNs = sinceStart.nsecsElapsed();
        if (++ticks == 1)
            firstTickNs = lastTickNs;
    });

    for (int period : {1, 2, 5, 10, 100}) {
        slider->setValue(period);
        runEventsFor(200);
        const int measureMs = period >= 100 ? 5000 : 3000;
        ticks = 0;
        const qint32 samplesBefore = form1.recording().T1;
        QElapsedTimer clock;
        clock.start();
        runEventsFor(measureMs);
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        // Between the first and the last tick seen, so the window's edges do not count as a missed tick.
        const double perSecond = double(ticks - 1) / (double(lastTickNs - firstTickNs) / 1e9);
        const double ideal = 1000.0 / period;
        std::printf("period_ms=%d ticks_per_s=%.1f ideal=%.1f fraction=%.3f samples_per_s=%.1f\n", period, perSecond,
                    ideal, perSecond / ideal, double(form1.recording().T1 - samplesBefore) / seconds);
        std::fflush(stdout);
    }

    // One tick's cost with a thousand and with a million samples stored and plotted, at the fastest period: the
    // user-interface thread's time (poll, parse, readout, store, chart append and the repaints of both windows) per
    // tick. The sizes take turns, so that a change in the machine's load shows between rounds, not between sizes.
    app.timed = form2.findChild<QWidget *>(QStringLiteral("Chart1"));
    auto *clear = form1.findChild<QPushButton *>(QStringLiteral("Button5"));
    slider->setValue(1);
    std::map<qint32, std::vector<double>> cpuPerTickUs;
    for (int round = 0; round < 4; ++round) {
        for (qint32 stored : {1'000, 1'000'000}) {
            clear->click();
            for (qint32 k = 0; k < stored; ++k)
                form1.storeSample(1000 + k, 100 + k % 900);
            runEventsFor(300);
            const qint64 ticksBefore = ticks;
            const double cpuBefore = threadCpuSeconds();
            app.restartCounts();
            runEventsFor(3000);
            const double perTickUs = (threadCpuSeconds() - cpuBefore) / double(ticks - ticksBefore) * 1e6;
            cpuPerTickUs[stored].push_back(perTickUs);
            std::printf("round=%d stored_samples=%d ticks_per_s=%.0f cpu_us_per_tick=%.1f chart_paints_per_s=%.1f "
                        "chart_paint_us=%.0f\n",
                        round, stored, double(ticks - ticksBefore) / 3.0, perTickUs, double(app.paints) / 3.0,
                        app.paints > 0 ? double(app.paintNs) / double(app.paints) / 1e3 : 0.0);
            std::fflush(stdout);
        }
    }
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return (values[values.size() / 2] + values[(values.size() - 1) / 2]) / 2;
    };
    const double small = median(cpuPerTickUs[1'000]);
    const double large = median(cpuPerTickUs[1'000'000]);
    std::printf("median cpu_us_per_tick: 1e3_samples=%.1f 1e6_samples=%.1f ratio=%.3f\n", small, large, large / small);

    // The integrity bookkeeping of the million samples stored last (a device clock 1 ms a step), taken in again.
    std::vector<double> integrityNs;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer clock;
        clock.start();
        const IntegrityFigures figures =
            RecordingIntegrity::over(form1.recording().samples(), form1.recording().T1).figures();
        integrityNs.push_back(double(clock.nsecsElapsed()) / double(std::max<qint64>(1, figures.samples)));
    }
    std::printf("integrity_ns_per_sample=%.1f\n", median(integrityNs));
    return 0;
}
