// How often the recording engine polls, and what a recording costs the two threads that share it, with the real main
// window and the chart window shown on an X server (Xvfb, or offscreen with --offscreen) while a pseudo-terminal device
// streams frames: the user-interface thread, which only shows what the engine publishes once per screen refresh, and
// the engine's thread, which polls, parses and stores. The cost is taken with a thousand and with a million samples
// stored: it must not grow with the recording. Beside it, how late the distance field shows the newest sample, how
// often the windows repaint and what their repaints take. Last, the share of a stored sample's cost that keeps the
// recording's integrity figures. Prints numbers; never fails.
#include "pty_device.h"
#include "recording_integrity.h"
#include "tform1.h"
#include "tform2.h"
#include "tform3.h"
#include "recording_session.h"
#include "tserialport.h"
#include "virtual_display.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <pthread.h>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// The user-interface thread's own time: ticks, repaints, reading the port. The streaming thread is not the program.
double threadCpuSeconds(clockid_t clock = CLOCK_THREAD_CPUTIME_ID) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// How long after its tick each sample, or one newer than it, is painted into the distance field.
class ReadoutLag {
public:
    // From the recording engine's thread.
    void stored(qint32 distance, qint64 atNs) {
        const std::lock_guard lock(m_mutex);
        m_waiting.push_back({QString::number(distance), atNs});
    }
    // The field is painted showing `text`: the sample it shows, and every one before it, is on the screen now.
    void painted(const QString &text, qint64 atNs) {
        const std::lock_guard lock(m_mutex);
        const auto shown = std::find_if(m_waiting.rbegin(), m_waiting.rend(),
                                        [&](const Waiting &sample) { return sample.text == text; });
        if (shown == m_waiting.rend())
            return;
        const auto end = shown.base();
        for (auto sample = m_waiting.begin(); sample != end; ++sample)
            m_lagsMs.push_back(double(atNs - sample->atNs) / 1e6);
        m_waiting.erase(m_waiting.begin(), end);
    }
    void restart() {
        const std::lock_guard lock(m_mutex);
        m_waiting.clear();
        m_lagsMs.clear();
    }
    // The lag below which `share` of the samples were shown.
    double percentile(double share) const {
        if (m_lagsMs.empty())
            return 0;
        std::vector<double> sorted = m_lagsMs;
        std::sort(sorted.begin(), sorted.end());
        return sorted[std::min(sorted.size() - 1, std::size_t(share * double(sorted.size())))];
    }

private:
    struct Waiting {
        QString text;
        qint64 atNs;
    };
    std::mutex m_mutex;
    std::deque<Waiting> m_waiting;
    std::vector<double> m_lagsMs;
};

// Times the paint events of one widget and the whole repaints of the two windows (painting every widget that changed,
// waiting for the display, handing the picture over), and counts the paints of the main window's distance field with
// the text painted.
class PaintTimedApplication : public QApplication {
public:
    using QApplication::QApplication;

    // The thread's own time: a repaint also waits for the display, which costs no processor time.
    struct Repaints {
        qint64 count = 0;
        qint64 cpuNs = 0;
    };

    bool notify(QObject *receiver, QEvent *event) override {
        if (event->type() == QEvent::UpdateRequest && (receiver == mainWindow || receiver == chartWindow)) {
            Repaints &repaints = receiver == mainWindow ? mainRepaints : chartRepaints;
            const double cpuBefore = threadCpuSeconds();
            const bool handled = QApplication::notify(receiver, event);
            repaints.cpuNs += qint64((threadCpuSeconds() - cpuBefore) * 1e9);
            ++repaints.count;
            return handled;
        }
        if (event->type() != QEvent::Paint || (receiver != timed && receiver != distance))
            return QApplication::notify(receiver, event);
        if (receiver == distance) {
            ++distancePaints;
            lag.painted(distance->text(), clock->nsecsElapsed());
            return QApplication::notify(receiver, event);
        }
        QElapsedTimer paintTime;
        paintTime.start();
        const bool handled = QApplication::notify(receiver, event);
        paintNs += paintTime.nsecsElapsed();
        ++paints;
        return handled;
    }
    void restartCounts() {
        paints = 0;
        paintNs = 0;
        distancePaints = 0;
        mainRepaints = {};
        chartRepaints = {};
        lag.restart();
    }

    QObject *timed = nullptr;
    qint64 paints = 0;
    qint64 paintNs = 0;
    QLineEdit *distance = nullptr;
    const QElapsedTimer *clock = nullptr;
    qint64 distancePaints = 0;
    ReadoutLag lag;
    QObject *mainWindow = nullptr;
    QObject *chartWindow = nullptr;
    Repaints mainRepaints;
    Repaints chartRepaints;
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
    connectWindows(form1, form2);
    form1.show();
    form2.show();

    PtyDevice device;
    constexpr int framesPerSecond = 2000;
    FrameStreamer streamer(device, framesPerSecond);

    // The port connection command, with the dialog answered by typing the device path.
    QTimer::singleShot(50, [&] {
        QWidget *dialog = QApplication::activeModalWidget();
        dialog->findChild<QComboBox *>(QStringLiteral("ComComboBox1"))->setEditText(device.path());
        dialog->findChild<QPushButton *>(QStringLiteral("Button1"))->click();
    });
    form1.findChild<QPushButton *>(QStringLiteral("Button1"))->click();

    auto *slider = form1.findChild<QSlider *>(QStringLiteral("TrackBar1"));
    std::atomic<qint64> ticks = 0;
    QElapsedTimer sinceStart;
    sinceStart.start();
    std::atomic<qint64> firstTickNs = 0;
    std::atomic<qint64> lastTickNs = 0;
    // On the recording engine's thread, after each poll: the poll's samples are stored by now.
    std::atomic<qint32> storedBefore = 0;
    // The engine's thread's own clock, taken on that thread at its first poll.
    std::atomic<bool> engineClockKnown = false;
    clockid_t engineClock{};
    form1.session().setTickObserverForTesting([&] {
        if (!engineClockKnown && pthread_getcpuclockid(pthread_self(), &engineClock) == 0)
            engineClockKnown = true;
        lastTickNs = sinceStart.nsecsElapsed();
        if (++ticks == 1)
            firstTickNs = lastTickNs.load();
        const RecordingView state = form1.recording();
        if (state.T1 > storedBefore)
            app.lag.stored(state.PERIODARRAY[state.T1], lastTickNs);
        storedBefore = state.T1;
    });
    app.distance = form1.findChild<QLineEdit *>(QStringLiteral("Edit5"));
    app.mainWindow = &form1;
    app.chartWindow = &form2;
    app.clock = &sinceStart;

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

    // The user-interface thread's time over `ms` of events, after a moment for the last change to settle.
    struct Measured {
        double seconds;
        double cpuSeconds;
        double engineCpuSeconds;
        qint64 ticks;
    };
    const auto engineCpuSeconds = [&] { return engineClockKnown ? threadCpuSeconds(engineClock) : 0.0; };
    const auto measure = [&](int ms) {
        runEventsFor(300);
        const qint64 ticksBefore = ticks;
        const double cpuBefore = threadCpuSeconds();
        const double engineCpuBefore = engineCpuSeconds();
        app.restartCounts();
        QElapsedTimer clock;
        clock.start();
        runEventsFor(ms);
        return Measured{double(clock.nsecsElapsed()) / 1e9, threadCpuSeconds() - cpuBefore,
                        engineCpuSeconds() - engineCpuBefore, ticks - ticksBefore};
    };

    // One tick's cost with a thousand and with a million samples stored and plotted, at the fastest period: the
    // user-interface thread's time (poll, parse, readout, store, chart append and the repaints of both windows) per
    // tick. At the default period the same as time per second of recording. The sizes take turns, so that a change in
    // the machine's load shows between rounds, not between sizes.
    app.timed = form2.findChild<QWidget *>(QStringLiteral("Chart1"));
    auto *clear = form1.findChild<QPushButton *>(QStringLiteral("Button5"));
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return (values[values.size() / 2] + values[(values.size() - 1) / 2]) / 2;
    };
    struct Setting {
        int period;
        int rounds;
        int measureMs;
    };
    for (const Setting setting : {Setting{1, 4, 3000}, Setting{100, 2, 5000}}) {
        slider->setValue(setting.period);
        std::map<qint32, std::vector<double>> cpuPerTickUs;
        std::map<qint32, std::vector<double>> cpuMsPerSecond;
        for (int round = 0; round < setting.rounds; ++round) {
            for (qint32 stored : {1'000, 1'000'000}) {
                clear->click();
                form1.storeSamples(stored, [](qint32 k) { return std::pair{1000 + k, 100 + k % 900}; });
                storedBefore = form1.recording().T1;
                const Measured m = measure(setting.measureMs);
                const double perTickUs = m.cpuSeconds / double(m.ticks) * 1e6;
                cpuPerTickUs[stored].push_back(perTickUs);
                cpuMsPerSecond[stored].push_back(m.cpuSeconds / m.seconds * 1e3);
                // Of the time per tick, what the repaints of each window took: the rest is the ticks themselves and
                // the event loop's waking and dispatching.
                const auto repaintUsPerTick = [&](const PaintTimedApplication::Repaints &repaints) {
                    return double(repaints.cpuNs) / 1e3 / double(m.ticks);
                };
                std::printf("period_ms=%d round=%d stored_samples=%d ticks_per_s=%.1f engine_cpu_ms_per_s=%.2f "
                            "cpu_us_per_tick=%.1f "
                            "cpu_ms_per_s=%.2f chart_paints_per_s=%.1f chart_paint_us=%.0f distance_paints_per_s=%.1f "
                            "readout_lag_ms_median=%.1f readout_lag_ms_p99=%.1f readout_lag_ms_max=%.1f "
                            "main_repaints_per_s=%.1f main_repaint_cpu_us_per_tick=%.1f chart_repaints_per_s=%.1f "
                            "chart_repaint_cpu_us_per_tick=%.1f\n",
                            setting.period, round, stored, double(m.ticks) / m.seconds,
                            m.engineCpuSeconds / m.seconds * 1e3, perTickUs,
                            m.cpuSeconds / m.seconds * 1e3, double(app.paints) / m.seconds,
                            app.paints > 0 ? double(app.paintNs) / double(app.paints) / 1e3 : 0.0,
                            double(app.distancePaints) / m.seconds, app.lag.percentile(0.5), app.lag.percentile(0.99),
                            app.lag.percentile(1), double(app.mainRepaints.count) / m.seconds,
                            repaintUsPerTick(app.mainRepaints), double(app.chartRepaints.count) / m.seconds,
                            repaintUsPerTick(app.chartRepaints));
                std::fflush(stdout);
            }
        }
        const double small = median(cpuPerTickUs[1'000]);
        const double large = median(cpuPerTickUs[1'000'000]);
        std::printf("period_ms=%d median cpu_us_per_tick: 1e3_samples=%.1f 1e6_samples=%.1f ratio=%.3f; "
                    "cpu_ms_per_s: 1e3_samples=%.2f 1e6_samples=%.2f\n",
                    setting.period, small, large, large / small, median(cpuMsPerSecond[1'000]),
                    median(cpuMsPerSecond[1'000'000]));
        std::fflush(stdout);
    }

    // What the machine charges beneath the program's own work: ticks that find nothing waiting (the port closed), and
    // with the timer stopped, the frames arriving at the open port.
    auto *port = form1.findChild<TSerialPort *>(QStringLiteral("SerialPort1"));
    auto *toggle = form1.findChild<QPushButton *>(QStringLiteral("Button3"));
    slider->setValue(1);
    port->Close();
    for (int round = 0; round < 2; ++round) {
        const Measured m = measure(3000);
        std::printf("floor round=%d port=closed ticks_per_s=%.1f cpu_us_per_tick=%.1f\n", round,
                    double(m.ticks) / m.seconds, m.cpuSeconds / double(m.ticks) * 1e6);
        std::fflush(stdout);
    }
    port->Open();
    toggle->click();
    for (int round = 0; round < 2; ++round) {
        const Measured m = measure(3000);
        std::printf("floor round=%d timer=stopped frames_per_s=%d cpu_ms_per_s=%.2f\n", round, framesPerSecond,
                    m.cpuSeconds / m.seconds * 1e3);
        std::fflush(stdout);
    }

    // The integrity bookkeeping of the million samples stored last (a device clock 1 ms a step), taken in again.
    std::vector<double> integrityNs;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer clock;
        clock.start();
        const IntegrityFigures figures =
            RecordingIntegrity::over(form1.recording().block, form1.recording().T1).figures();
        integrityNs.push_back(double(clock.nsecsElapsed()) / double(std::max<qint64>(1, figures.samples)));
    }
    std::printf("integrity_ns_per_sample=%.1f\n", median(integrityNs));
    return 0;
}
