// A recording across unplugs, on the real windows: how soon after the device comes back the first new sample is
// stored, what the program costs while it waits for the device, and its memory after many unplug and replug cycles
// against after one. The device sits behind a link that follows it, as /dev/serial/by-id/... does, and sends a frame
// every 10 ms while it is plugged in. Prints numbers; never fails.
#include "app_windows.h"
#include "lost_device.h"
#include "port_feed.h"
#include "port_probe.h"
#include "port_session.h"
#include "replug_device.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

namespace {

constexpr int framePeriodMs = 10;
constexpr int waitLimitMs = 10000;

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

long residentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').constFirst().toLong();
    }
    return -1;
}

void runEventsFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Bench {
    AppWindows windows;
    QTemporaryDir folder;
    ReplugDevice device{folder.filePath(QStringLiteral("usb-distance-meter"))};
    QTimer frames;
    int sent = 0;

    Bench() {
        windows.form1.show();
        windows.form2.show();
        QObject::connect(&frames, &QTimer::timeout, [this] {
            if (device.isPlugged())
                device.write(deviceFrame(100 + sent % 800, 1000 + sent)), ++sent;
        });
        frames.start(framePeriodMs);
        runPortCommand(windows, device.path());
    }
    TSerialPort &port() { return *LostDevice::port(windows); }
    qint32 stored() const { return windows.form1.recording().T1; }

    bool unplug() {
        device.unplug();
        return QTest::qWaitFor([this] { return port().waitingForDevice(); }, waitLimitMs);
    }
    // Milliseconds from the device's return to the first sample stored after it; -1 when none comes.
    double replug() {
        const qint32 before = stored();
        QElapsedTimer clock;
        clock.start();
        device.plugIn();
        if (!QTest::qWaitFor([&] { return stored() > before; }, waitLimitMs))
            return -1;
        return double(clock.nsecsElapsed()) / 1e6;
    }
};

void returnToFirstSample(Bench &bench, int periodMs) {
    bench.windows.in1<QSlider>("TrackBar1")->setValue(periodMs);
    std::vector<double> delays;
    for (int cycle = 0; cycle < 12; ++cycle) {
        if (!bench.unplug())
            return;
        // Away for different stretches, so the return falls at every point between two checks.
        runEventsFor(200 + cycle * 137 % 900);
        delays.push_back(bench.replug());
    }
    std::sort(delays.begin(), delays.end());
    std::printf("return_to_first_sample polling_period_ms=%d watch_period_ms=%d cycles=%zu min_ms=%.0f "
                "median_ms=%.0f max_ms=%.0f\n",
                periodMs, bench.port().findChild<DeviceWatch *>()->period(), delays.size(), delays.front(),
                delays[delays.size() / 2], delays.back());
}

void measureCpu(const char *name) {
    const double cpu = cpuSeconds();
    QElapsedTimer clock;
    clock.start();
    runEventsFor(10000);
    const double wall = double(clock.nsecsElapsed()) / 1e9;
    std::printf("cpu %s seconds=%.1f cpu_percent=%.3f\n", name, wall, 100 * (cpuSeconds() - cpu) / wall);
}

// Ten seconds each, waiting for the device and not, first while the recording runs at the default period, then with
// the recording stopped before the loss, when only the checks for the device are left.
void cpuWhileWaiting(Bench &bench) {
    // The stand-in device's own timer would wake the process a hundred times a second.
    bench.frames.stop();
    for (const bool recording : {true, false}) {
        bench.windows.in1<QSlider>("TrackBar1")->setValue(100);
        auto *toggle = bench.windows.in1<QPushButton>("Button3");
        if (!recording)
            toggle->click();
        bench.unplug();
        measureCpu(recording ? "recording_and_waiting_for_the_device" : "stopped_and_waiting_for_the_device");
        bench.port().stopWaitingForDevice();
        measureCpu(recording ? "recording_with_the_port_closed_not_waiting"
                             : "stopped_with_the_port_closed_not_waiting");
        bench.device.plugIn();
        bench.port().Open();
        if (!recording)
            toggle->click();
    }
    bench.frames.start();

    // What one check asks of the system: for a device known by its path, and for one known by its USB identity.
    const auto probe = systemPortProbe();
    constexpr int calls = 20000;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < calls; ++i)
        probe->location(bench.device.path());
    const double locationUs = double(clock.nsecsElapsed()) / 1e3 / calls;
    clock.restart();
    qsizetype ports = 0;
    for (int i = 0; i < calls / 10; ++i)
        ports += probe->usbPorts().size();
    const double listUs = double(clock.nsecsElapsed()) / 1e3 / (calls / 10);
    std::printf("check_cost path_lookup_us=%.1f usb_port_list_us=%.1f usb_ports_here=%lld\n", locationUs, listUs,
                static_cast<long long>(ports / (calls / 10)));
}

void memoryOverCycles(Bench &bench) {
    // The period between checks changes nothing that is kept; shortened, the hundred cycles take seconds.
    LostDevice::checkOften(bench.windows);
    bench.windows.in1<QSlider>("TrackBar1")->setValue(1);
    long afterOne = 0;
    for (int cycle = 1; cycle <= 100; ++cycle) {
        if (!bench.unplug())
            return;
        // The user closes each notice, so every loss makes a new one.
        if (!QTest::qWaitFor([&] { return LostDevice::notice(bench.windows) != nullptr; }, waitLimitMs))
            return;
        LostDevice::notice(bench.windows)->button(QMessageBox::Ok)->click();
        if (bench.replug() < 0)
            return;
        runEventsFor(20);
        if (cycle == 1)
            afterOne = residentKiB();
        if (cycle == 1 || cycle == 10 || cycle == 100)
            std::printf("memory cycles=%d vmrss_kib=%ld samples=%d gaps=%zu\n", cycle, residentKiB(), bench.stored(),
                        bench.windows.form2.Chart1LineSeries1->gapStarts().size());
    }
    std::printf("memory growth_from_1_to_100_cycles_kib=%ld\n", residentKiB() - afterOne);
}

} // namespace

int main(int argc, char *argv[]) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Bench bench;
    returnToFirstSample(bench, 100);
    returnToFirstSample(bench, 1);
    cpuWhileWaiting(bench);
    memoryOverCycles(bench);
    return 0;
}
