// A full store saved to a slow disk while the device goes on sending: the real windows (main window and chart shown
// on an X server, 1 ms period) record from the simulator at 100 frames a second, the store holds 9,999,000 samples, and
// the file goes to a folder whose writes run at about 20 MB/s and whose flush takes 3 s (slow_disk, preloaded). Start
// is pressed as soon as the save dialog has closed, so the new recording fills a block of its own while the old one is
// written. Prints the save's time beside the same file written the old way on the user-interface thread, the longest
// gap between polling ticks during the save, the share of the frames sent during the save that were stored, what
// taking the save's snapshot costs, and the resident memory. Prints numbers; never fails.
//
// Usage: bench_save [--offscreen] [--rows N] [--bytes-per-s B] [--flush-ms M] [--folder PARENT]
#include "app_windows.h"
#include "export_file.h"
#include "port_session.h"
#include "simulated_device.h"
#include "slow_folder.h"
#include "stall_timed_application.h"
#include "recording_session.h"
#include "virtual_display.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

constexpr int frameRate = 100;

long residentMiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6)) / 1024;
    return -1;
}

void runEventsFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The longest gap between two polling ticks while it watches, taken on the recording engine's thread.
class TickGaps {
public:
    explicit TickGaps(RecordingSession &session) : m_session(session) {
        m_clock.start();
        session.setTickObserverForTesting([this] {
            const qint64 now = m_clock.nsecsElapsed();
            const qint64 last = m_last.exchange(now);
            if (last >= 0 && now - last > m_longestNs.load()) {
                m_longestNs = now - last;
                m_longestEndNs = now;
            }
            ++m_ticks;
        });
    }
    ~TickGaps() { m_session.setTickObserverForTesting({}); }
    double longestMs() const { return double(m_longestNs) / 1e6; }
    // When the longest gap ended, counted from the start of watching.
    double longestEndS() const { return double(m_longestEndNs) / 1e9; }
    qint64 ticks() const { return m_ticks; }

private:
    RecordingSession &m_session;
    QElapsedTimer m_clock;
    std::atomic<qint64> m_last = -1;
    std::atomic<qint64> m_longestNs = 0;
    std::atomic<qint64> m_longestEndNs = 0;
    std::atomic<qint64> m_ticks = 0;
};

} // namespace

int main(int argc, char *argv[]) {
    bool offscreen = false;
    qint32 rows = SampleBlock::storeCapacity;
    const char *bytesPerSecond = "20000000";
    const char *flushMs = "3000";
    // In memory by default, so that the slowness is the shim's alone: on a disk of its own, the machine's real flush of
    // the quarter gigabyte written comes on top.
    QByteArray parent = QFileInfo::exists(QStringLiteral("/dev/shm")) ? "/dev/shm" : "/tmp";
    for (int i = 1; i < argc; ++i) {
        const bool valueFollows = i + 1 < argc;
        if (std::strcmp(argv[i], "--offscreen") == 0)
            offscreen = true;
        else if (std::strcmp(argv[i], "--rows") == 0 && valueFollows)
            rows = std::clamp(std::atoi(argv[++i]), 0, SampleBlock::storeCapacity);
        else if (std::strcmp(argv[i], "--bytes-per-s") == 0 && valueFollows)
            bytesPerSecond = argv[++i];
        else if (std::strcmp(argv[i], "--flush-ms") == 0 && valueFollows)
            flushMs = argv[++i];
        else if (std::strcmp(argv[i], "--folder") == 0 && valueFollows)
            parent = argv[++i];
    }
    const QString slowFolder = QString::fromLocal8Bit(slowFolderOrRestart(argv, parent, bytesPerSecond, flushMs));
    std::printf("slow disk: %s, %s bytes/s, flush %s ms\n", qPrintable(slowFolder),
                std::getenv("SLOW_DISK_BYTES_PER_S"), std::getenv("SLOW_DISK_FLUSH_MS"));

    VirtualDisplay display(!offscreen);
    StallTimedApplication app(argc, argv);
    QTemporaryDir work;
    AppWindows windows;
    windows.form1.show();
    windows.form2.show();
    windows.in1<QSlider>("TrackBar1")->setValue(1);
    const QString logPath = work.filePath(QStringLiteral("sent.log"));
    SimulatedDevice device(frameRate, logPath);
    if (device.path().isEmpty() || !runPortCommand(windows, device.path()).isEmpty()) {
        std::printf("the simulator's port could not be opened\n");
        return 1;
    }
    runEventsFor(500);

    // For comparison, the same while only recording: on a loaded machine the gaps between ticks include time the
    // system gave to other processes.
    constexpr int referenceMs = 10000;
    {
        TickGaps gaps(windows.form1.session());
        app.watch(true);
        runEventsFor(referenceMs);
        app.watch(false);
        std::printf("recording without a save for %d s: longest_tick_gap_ms=%.1f longest_event=%s\n",
                    referenceMs / 1000, gaps.longestMs(), app.longest().constData());
        std::fflush(stdout);
    }

    // Stopped, the store is filled to the save's size with samples like the device's, plotted in the chart as well.
    auto *startStop = windows.in1<QPushButton>("Button3");
    startStop->click();
    windows.in1<QPushButton>("Button5")->click();
    windows.form1.storeSamples(rows, [](qint32 k) { return std::pair{1000 + 10 * k, 100 + k % 900}; });
    runEventsFor(300);
    const RecordingView state = windows.form1.recording();

    // What a save takes from the user-interface thread before the writing starts.
    constexpr int snapshots = 1'000'000;
    QElapsedTimer clock;
    clock.start();
    qint64 held = 0;
    for (int i = 0; i < snapshots; ++i)
        held += state.snapshot().count;
    const double snapshotNs = double(clock.nsecsElapsed()) / snapshots;

    // The old way: the same file written on this thread, which waits for it all.
    const QString oldWayPath = slowFolder + QStringLiteral("/old-way.csv");
    clock.start();
    const ExportResult oldWay = writeMeasurementFile(oldWayPath, state.startTime(), ClockTime::now(),
                                                     state.storedTimes(), state.storedDistances());
    const double oldWaySeconds = double(clock.nsecsElapsed()) / 1e9;
    QFile::remove(oldWayPath);
    std::printf("old way (on the user-interface thread): rows=%d save_s=%.2f ui_stall_s=%.2f ok=%d\n", rows,
                oldWaySeconds, oldWaySeconds, int(oldWay.ok()));
    std::fflush(stdout);

    // The save command, with its dialog answered by typing the path; Start as soon as it has closed.
    const QString target = slowFolder + QStringLiteral("/data.csv");
    ModalDriver driver([&](QWidget *dialog) {
        dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(target);
        QTimer::singleShot(0, dialog, [dialog] {
            QTest::keyClick(dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")), Qt::Key_Return);
        });
        return false;
    });
    const long residentBefore = residentMiB();
    TickGaps gaps(windows.form1.session());
    clock.start();
    windows.in1<QPushButton>("Button2")->click();
    const QPointer<QDialog> progress = windows.form1.findChild<QDialog *>(QStringLiteral("SaveProgressDialog"));
    const qint32 sentBefore = readLog(logPath).latest;
    startStop->click();
    app.watch(true);
    long residentPeak = residentMiB();
    while (progress) {
        runEventsFor(50);
        residentPeak = std::max(residentPeak, residentMiB());
    }
    const double saveSeconds = double(clock.nsecsElapsed()) / 1e9;
    app.watch(false);
    const double longestGapMs = gaps.longestMs();
    const qint64 ticks = gaps.ticks();
    const qint32 sentLast = readLog(logPath).latest;
    // The last frames of the save are still on the line.
    runEventsFor(100);
    const long residentAfter = residentMiB();

    const Log log = readLog(logPath);
    qint64 sent = 0;
    for (auto it = log.frames.cbegin(); it != log.frames.cend(); ++it)
        sent += it.key() > sentBefore && it.key() <= sentLast;
    qint64 stored = 0;
    const RecordingView during = windows.form1.recording();
    for (qint32 k = 1; k <= during.T1; ++k)
        stored += during.TIME[k] > sentBefore && during.TIME[k] <= sentLast;

    QFile file(target);
    qint64 bytes = file.size();
    QByteArray lastRow;
    if (file.open(QIODevice::ReadOnly) && file.seek(std::max<qint64>(0, bytes - 64)))
        lastRow = file.readAll().trimmed().split('\n').last();
    file.close();
    QFile::remove(target);
    QDir().rmdir(slowFolder);

    std::printf("snapshot: ns_per_snapshot=%.1f (checksum %lld)\n", snapshotNs, static_cast<long long>(held % 7));
    std::printf("save on its own thread: rows=%d bytes=%lld last_row=\"%s\" save_s=%.2f ratio_to_old_way=%.3f\n", rows,
                static_cast<long long>(bytes), lastRow.constData(), saveSeconds, saveSeconds / oldWaySeconds);
    std::printf("during the save: ticks=%lld longest_tick_gap_ms=%.1f (ended at %.2f s) frames_sent=%lld "
                "frames_stored=%lld stored_share=%.4f\n",
                static_cast<long long>(ticks), longestGapMs, gaps.longestEndS(), static_cast<long long>(sent),
                static_cast<long long>(stored), sent > 0 ? double(stored) / double(sent) : 0.0);
    std::printf("during the save: longest_event=%s\n", app.longest().constData());
    std::printf("resident memory (MiB): before_save=%ld peak_during_save_with_start=%ld after_save=%ld\n",
                residentBefore, residentPeak, residentAfter);
    return 0;
}
