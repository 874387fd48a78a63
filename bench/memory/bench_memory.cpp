// The whole program's memory with a full sample store: the three windows as the program creates them, the main and
// the chart window shown, and 9,999,000 samples stored and plotted the way the acquisition cycle stores and plots an
// accepted sample; then the chart painted. Runs on an X server (Xvfb), or offscreen with --offscreen. Prints numbers;
// never fails.
#include "app_windows.h"
#include "virtual_display.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// A line of /proc/self/status in MiB: VmRSS is what is resident now, VmHWM the most that ever was.
double statusMb(const char *field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').first().toDouble() / 1024;
    }
    return -1;
}

void settle() {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char *argv[]) {
    VirtualDisplay display(!(argc > 1 && std::strcmp(argv[1], "--offscreen") == 0));
    QApplication app(argc, argv);
    AppWindows windows;
    windows.form1.show();
    windows.form2.show();
    settle();
    std::printf("windows_shown rss_mb=%.1f peak_mb=%.1f\n", statusMb("VmRSS:"), statusMb("VmHWM:"));
    std::fflush(stdout);

    // Distances as a device sends them: whole units that wander.
    LineSeries *series = windows.form2.Chart1LineSeries1;
    qint32 distance = 1000;
    QElapsedTimer fillTime;
    fillTime.start();
    windows.form1.storeSamples(SampleBlock::storeCapacity, [&](qint32 k) {
        distance = std::clamp(distance + int(quint32(k + 1) * 7919u % 21u) - 10, 10, 5000);
        return std::pair{1001 + k, distance};
    });
    const double appendNs = double(fillTime.nsecsElapsed()) / SampleBlock::storeCapacity;
    settle();
    const RecordingView state = windows.form1.recording();

    auto *chart = windows.form2.findChild<QWidget *>(QStringLiteral("Chart1"));
    std::vector<double> paintMs;
    for (int i = 0; i < 9; ++i) {
        QElapsedTimer paintTime;
        paintTime.start();
        chart->repaint();
        paintMs.push_back(double(paintTime.nsecsElapsed()) / 1e6);
    }
    std::sort(paintMs.begin(), paintMs.end());
    settle();
    std::printf("samples=%d points=%lld append_ns=%.1f chart_paint_ms=%.3f rss_mb=%.1f peak_mb=%.1f\n", state.T1,
                static_cast<long long>(series->count()), appendNs, paintMs[paintMs.size() / 2], statusMb("VmRSS:"),
                statusMb("VmHWM:"));
    return 0;
}
