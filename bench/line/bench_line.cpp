// What the real windows make of a real line: the device simulator sends frames paced like a 115200-baud line, so the
// program's reads end anywhere inside a frame, while the main window and the chart window are shown on an X server.
// For each device rate and recording period it prints how often the timer ticked and samples stored / min(ticks,
// frames): where the device sends no more frames than there are ticks, the share of its frames that were stored;
// where it sends more, the share of ticks that stored a sample. Prints numbers; never fails.
//
// Usage: bench_line [--offscreen] [--seconds S] [--periods 1,2,...] [--rates 100,...]
#include "app_windows.h"
#include "port_session.h"
#include "simulated_device.h"
#include "recording_session.h"
#include "tick_timer.h"
#include "virtual_display.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <optional>

namespace {

QList<int> numbers(const char *commaSeparated) {
    QList<int> values;
    for (const QByteArray &text : QByteArray(commaSeparated).split(','))
        values.append(std::max(1, text.toInt()));
    return values;
}

void runEventsFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// What a 1 ms timer with nothing else to do reaches on this machine. Qt's own timer sleeps in whole milliseconds and
// counts each period from its late wake-up, so it loses a tick whenever those late parts add up to one; the polling
// timer keeps its schedule.
template <typename Timer> double bareTicksPerSecond() {
    Timer timer;
    timer.setInterval(1);
    qint64 ticks = 0;
    QObject::connect(&timer, &Timer::timeout, [&] { ++ticks; });
    timer.start();
    runEventsFor(300);
    ticks = 0;
    QElapsedTimer clock;
    clock.start();
    runEventsFor(2000);
    return double(ticks) / (double(clock.nsecsElapsed()) / 1e9);
}

struct Cell {
    int period = 0;
    int rate = 0;
    double ticksPerSecond = 0;
    qint64 ticks = 0;
    qint64 tickSamples = 0; // samples stored by the cell's ticks
    qint64 frames = 0;      // frames the device sent in the cell, told by their device times
    qint64 framesStored = 0;
    qint64 wrong = 0; // stored samples that match no frame sent
    // Samples stored / min(ticks, frames): what could have been stored, whichever of the two limits it.
    double share() const {
        if (frames <= ticks)
            return frames > 0 ? double(framesStored) / double(frames) : 0;
        return double(tickSamples) / double(ticks);
    }
};

// Where the device sends at most half as many frames as there are ticks, every frame should be stored; where it
// sends at least twice as many, every tick should store one.
const char *target(const Cell &cell) {
    const double ideal = 1000.0 / cell.period;
    if (2.0 * cell.rate <= ideal)
        return "frames";
    if (cell.rate >= 2.0 * ideal)
        return "ticks";
    return "-";
}

Cell measure(AppWindows &windows, int period, int rate, int seconds, const QString &logPath) {
    RecordingSession &session = windows.form1.session();
    windows.in1<QSlider>("TrackBar1")->setValue(period);
    runEventsFor(300);

    Cell cell{period, rate};
    const qint32 firstSample = windows.form1.recording().T1 + 1;
    // The frames of the cell are those sent after this one; the last of them is the last logged at the cell's end.
    const qint32 sentBefore = readLog(logPath).latest;
    QElapsedTimer clock;
    clock.start();
    const quint64 ticksBefore = session.ticks();
    runEventsFor(seconds * 1000 + (period >= 100 ? 2000 : 0));
    cell.ticks = qint64(session.ticks() - ticksBefore);
    const double elapsedSeconds = double(clock.nsecsElapsed()) / 1e9;
    cell.tickSamples = windows.form1.recording().T1 - firstSample + 1;
    const qint32 sentLast = readLog(logPath).latest;
    // The cell's last frames are still on the line.
    runEventsFor(std::max(50, 2 * period));

    const RecordingView state = windows.form1.recording();
    cell.ticksPerSecond = double(cell.ticks) / elapsedSeconds;
    const Log log = readLog(logPath);
    for (auto it = log.frames.cbegin(); it != log.frames.cend(); ++it)
        cell.frames += it.key() > sentBefore && it.key() <= sentLast;
    for (qint32 k = firstSample; k <= state.T1; ++k) {
        const auto frame = log.frames.constFind(state.TIME[k]);
        cell.wrong += frame == log.frames.cend() || *frame != state.PERIODARRAY[k];
        cell.framesStored += state.TIME[k] > sentBefore && state.TIME[k] <= sentLast;
    }
    return cell;
}

} // namespace

int main(int argc, char *argv[]) {
    bool offscreen = false;
    int seconds = 3;
    QList<int> periodsMs{1, 2, 5, 10, 20, 100};
    QList<int> ratesPerSecond{100, 333, 700};
    for (int i = 1; i < argc; ++i) {
        const bool valueFollows = i + 1 < argc;
        if (std::strcmp(argv[i], "--offscreen") == 0)
            offscreen = true;
        else if (std::strcmp(argv[i], "--seconds") == 0 && valueFollows)
            seconds = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--periods") == 0 && valueFollows)
            periodsMs = numbers(argv[++i]);
        else if (std::strcmp(argv[i], "--rates") == 0 && valueFollows)
            ratesPerSecond = numbers(argv[++i]);
    }
    VirtualDisplay display(!offscreen);
    QApplication app(argc, argv);
    std::printf("reference: with nothing else to do, a 1 ms Qt timer ticks %.1f times a second on this machine, "
                "the polling timer %.1f\n",
                bareTicksPerSecond<QTimer>(), bareTicksPerSecond<TickTimer>());
    QTemporaryDir work;
    AppWindows windows;
    windows.form1.show();
    windows.form2.show();

    std::printf("%9s %8s %12s %7s %10s %7s %7s %7s %7s %12s %7s\n", "period_ms", "rate_fps", "ticks_per_s", "ideal",
                "tick_share", "ticks", "frames", "stored", "wrong", "stored_share", "target");
    std::fflush(stdout);
    for (int rate : ratesPerSecond) {
        const QString logPath = work.filePath(QStringLiteral("sent-%1.log").arg(rate));
        SimulatedDevice device(rate, logPath);
        if (device.path().isEmpty() || !runPortCommand(windows, device.path()).isEmpty()) {
            std::printf("the simulator's port could not be opened\n");
            return 1;
        }
        for (int period : periodsMs) {
            const Cell cell = measure(windows, period, rate, seconds, logPath);
            const double ideal = 1000.0 / period;
            std::printf("%9d %8d %12.1f %7.1f %10.3f %7lld %7lld %7lld %7lld %12.4f %7s\n", period, rate,
                        cell.ticksPerSecond, ideal, cell.ticksPerSecond / ideal, static_cast<long long>(cell.ticks),
                        static_cast<long long>(cell.frames),
                        static_cast<long long>(cell.frames <= cell.ticks ? cell.framesStored : cell.tickSamples),
                        static_cast<long long>(cell.wrong), cell.share(), target(cell));
            std::fflush(stdout);
        }
    }
    return 0;
}
