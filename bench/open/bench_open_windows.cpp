// Opening a full store's file in the program itself: the windows as the tests create them, the main and the chart
// window shown, and a file of 9,999,000 rows (written by the export, in the page cache) opened as the menu command
// opens it. Prints, per round, the time from the command to the chart painted with every row, beside `cat file >
// /dev/null`, the longest event on the user-interface thread meanwhile, and the whole program's resident memory, now
// and at its peak. Runs on an X server (Xvfb), or offscreen with --offscreen. Prints numbers; never fails.
//
// Usage: bench_open_windows [--offscreen] [--rows N] [--rounds R]
#include "app_windows.h"
#include "export_file.h"
#include "stall_timed_application.h"
#include "virtual_display.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

double statusMiB(const char *field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field)) + 1).trimmed().split(' ').first().toDouble() / 1024;
    }
    return -1;
}

void runEventsFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool writeFile(const QString &path, qint32 rows) {
    std::vector<qint32> times(static_cast<std::size_t>(rows)), distances(static_cast<std::size_t>(rows));
    for (qint32 k = 0; k < rows; ++k) {
        times[std::size_t(k)] = 1000 + 10 * k;
        distances[std::size_t(k)] = 100 + k % 4900;
    }
    return writeMeasurementFile(path, {9, 5, 3, 7}, {10, 15, 42, 58}, times, distances).ok();
}

double catSeconds(const QString &path) {
    QElapsedTimer clock;
    clock.start();
    QProcess cat;
    cat.setStandardOutputFile(QProcess::nullDevice());
    cat.start(QStringLiteral("cat"), {path});
    cat.waitForFinished(-1);
    return double(clock.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char *argv[]) {
    bool offscreen = false;
    qint32 rows = SampleBlock::storeCapacity;
    int rounds = 3;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--offscreen") == 0)
            offscreen = true;
        else if (std::strcmp(argv[i], "--rows") == 0 && i + 1 < argc)
            rows = std::clamp(std::atoi(argv[++i]), 1, SampleBlock::storeCapacity);
        else if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
    }
    VirtualDisplay display(!offscreen);
    StallTimedApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.csv"));
    if (!writeFile(path, rows))
        return 1;
    {
        // Into the page cache, as a file saved a moment ago is.
        catSeconds(path);
    }
    AppWindows windows;
    windows.form1.show();
    windows.form2.show();
    runEventsFor(500);
    std::printf("rows=%d file_mb=%.1f before rss_mib=%.1f peak_mib=%.1f\n", rows, double(QFile(path).size()) / 1e6,
                statusMiB("VmRSS:"), statusMiB("VmHWM:"));
    auto *chart = windows.form2.findChild<QWidget *>(QStringLiteral("Chart1"));
    for (int round = 0; round < rounds; ++round) {
        windows.in1<QPushButton>("Button5")->click();
        runEventsFor(500);
        const double cat = catSeconds(path);
        app.watch(true);
        QElapsedTimer clock;
        clock.start();
        windows.form1.openDataFile(path);
        while (windows.form1.recording().T1 != rows)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        chart->repaint();
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        app.watch(false);
        std::printf("round=%d opened_and_drawn_s=%.3f cat_s=%.3f ratio_to_cat=%.1f longest_event=%s rss_mib=%.1f "
                    "peak_mib=%.1f\n",
                    round, seconds, cat, seconds / cat, app.longest().constData(), statusMiB("VmRSS:"),
                    statusMiB("VmHWM:"));
        std::fflush(stdout);
    }
    return 0;
}
