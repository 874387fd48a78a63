// Opening a full store's file: 9,999,000 rows written by the export, read back by the measurement reader.
//
// From the page cache: the reader's time beside `cat file > /dev/null` in the same round (the time of merely getting
// the bytes) and beside storing as many rows into a fresh block (what no parser saves), the reading thread's own
// processor time, and the memory the reading costs: the peak resident set while it reads, and what stays with the
// samples held. From a slowed disk (slow_disk, preloaded into further runs of this program): the whole read on a worker
// thread while the main thread's 1 ms timer measures its longest gap and the progress is sampled as a progress dialog
// would ("N of about M rows read"), then a read cancelled part way, with the time from the request to the reader's
// return; the cancelled read once more from a far slower disk. Prints numbers; never fails.
//
// Usage: bench_open [--rows N] [--rounds R] [--folder PARENT] [--bytes-per-s B] [--slower-bytes-per-s B]
//                   [--cancel-after-ms M]
#include "export_file.h"
#include "measurement_reader.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Options {
    qint32 rows = SampleBlock::storeCapacity;
    int rounds = 5;
    QString folder;
    QString bytesPerSecond = QStringLiteral("40000000");
    QString slowerBytesPerSecond = QStringLiteral("2000000");
    int cancelAfterMs = 1000;
};

Options parse(const QStringList &arguments) {
    Options options;
    options.folder = QCoreApplication::applicationDirPath();
    for (qsizetype k = 1; k + 1 < arguments.size(); k += 2) {
        const QString &name = arguments.at(k);
        const QString &value = arguments.at(k + 1);
        if (name == QStringLiteral("--rows"))
            options.rows = std::clamp(value.toInt(), 1, SampleBlock::storeCapacity);
        else if (name == QStringLiteral("--rounds"))
            options.rounds = std::max(1, value.toInt());
        else if (name == QStringLiteral("--folder"))
            options.folder = value;
        else if (name == QStringLiteral("--bytes-per-s"))
            options.bytesPerSecond = value;
        else if (name == QStringLiteral("--slower-bytes-per-s"))
            options.slowerBytesPerSecond = value;
        else if (name == QStringLiteral("--cancel-after-ms"))
            options.cancelAfterMs = std::max(0, value.toInt());
    }
    return options;
}

// A field of /proc/self/status in MiB: VmRSS, the resident set now, or VmHWM, its peak.
double statusMiB(const char *field) {
    std::ifstream status("/proc/self/status");
    const std::string prefix = std::string(field) + ':';
    for (std::string line; std::getline(status, line);)
        if (line.rfind(prefix, 0) == 0)
            return std::stod(line.substr(prefix.size())) / 1024.0;
    return -1;
}

// Starts the peak of the resident set again from the present one.
void resetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Writes the file as a recording of a device polled every 10 ms or so would be saved; the samples are given back
// before anything is measured.
bool writeFile(const QString &path, qint32 rows) {
    std::vector<qint32> times(std::size_t(rows), 0);
    std::vector<qint32> distances(std::size_t(rows), 0);
    for (qint32 k = 0; k < rows; ++k) {
        times[std::size_t(k)] = 125000 + 10 * k + k % 3;
        distances[std::size_t(k)] = 100 + (k * 37) % 1901;
    }
    const ExportResult result = writeMeasurementFile(path, ClockTime{9, 5, 3, 7}, ClockTime::now(), times, distances);
    if (!result.ok())
        std::fprintf(stderr, "export failed: %s\n", qPrintable(result.message));
    return result.ok();
}

double catSeconds(const QString &cat, const QString &path) {
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    process.start(cat, {path});
    process.waitForFinished(-1);
    return double(clock.nsecsElapsed()) / 1e9;
}

// The part of a read no parser can save: storing the rows into a fresh block, whose memory the system hands out page
// by page as it is first written.
double blockFillSeconds(qint32 rows) {
    QElapsedTimer clock;
    clock.start();
    std::shared_ptr<SampleBlock> block = SampleBlock::create(SampleBlock::storeCapacity);
    for (qint32 k = 0; k < rows; ++k)
        block->append(125000 + 10 * k, 100 + k % 1901);
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    block.reset();
    QThreadPool::globalInstance()->waitForDone();
    return seconds;
}

void fromPageCache(const QString &path, const Options &options) {
    const QString cat = QStandardPaths::findExecutable(QStringLiteral("cat"));
    catSeconds(cat, path);
    std::vector<double> readerSeconds;
    std::vector<double> catRounds;
    std::vector<double> fillRounds;
    for (int round = 1; round <= options.rounds; ++round) {
        catRounds.push_back(catSeconds(cat, path));
        fillRounds.push_back(blockFillSeconds(options.rows));
        resetPeak();
        const double rssBefore = statusMiB("VmRSS");
        const double cpuBefore = threadCpuSeconds();
        QElapsedTimer clock;
        clock.start();
        MeasurementReadResult result = readMeasurementFile(path);
        readerSeconds.push_back(double(clock.nsecsElapsed()) / 1e9);
        const double cpu = threadCpuSeconds() - cpuBefore;
        const double peak = statusMiB("VmHWM");
        const double held = statusMiB("VmRSS");
        std::printf("round=%d rows=%d outcome=%s read_s=%.3f read_cpu_s=%.3f cat_s=%.3f ratio=%.2f block_fill_s=%.3f "
                    "rss_before_mib=%.1f peak_mib=%.1f held_mib=%.1f\n",
                    round, result.rows, result.ok() ? "read" : qPrintable(result.message), readerSeconds.back(), cpu,
                    catRounds.back(), readerSeconds.back() / catRounds.back(), fillRounds.back(), rssBefore, peak,
                    held);
        std::fflush(stdout);
        result = {};
        // The block is given back on a worker thread; the next round starts without it.
        QThreadPool::globalInstance()->waitForDone();
    }
    std::printf("page cache: rows=%d bytes=%lld read_s=%.3f cat_s=%.3f ratio=%.2f block_fill_s=%.3f (medians of %d "
                "rounds)\n",
                options.rows, static_cast<long long>(QFileInfo(path).size()), median(readerSeconds), median(catRounds),
                median(readerSeconds) / median(catRounds), median(fillRounds), options.rounds);
    std::fflush(stdout);
}

// The longest gap between the ticks of a 1 ms timer on the thread that runs it.
class TickGaps : public QObject {
public:
    TickGaps() {
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, [this] { m_longest = std::max(m_longest, m_clock.restart()); });
        m_clock.start();
        m_timer.start(1);
    }
    qint64 longestMs() const { return m_longest; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};

struct WorkerRead {
    JobProgress progress;
    MeasurementReadResult result;
    QThread *thread = nullptr;
};

// Reads path on a thread of its own while the event loop runs, with the progress sampled every 100 ms as the progress
// dialog does; cancels after cancelAfterMs unless it is negative. Returns when the reader has returned.
void readOnWorker(const QString &path, int cancelAfterMs) {
    WorkerRead read;
    QElapsedTimer clock;
    qint64 cancelledAtNs = -1;
    read.thread = QThread::create([&read, &path] { read.result = readMeasurementFile(path, &read.progress); });
    QEventLoop loop;
    QObject::connect(read.thread, &QThread::finished, &loop, &QEventLoop::quit);
    TickGaps gaps;
    QTimer sampler;
    qint64 lastPrinted = -1000;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        const qint64 ms = clock.elapsed();
        if (ms - lastPrinted < 1000)
            return;
        lastPrinted = ms;
        std::printf("  t=%.1fs %lld of about %lld rows read\n", double(ms) / 1000,
                    static_cast<long long>(read.progress.done()), static_cast<long long>(read.progress.total()));
        std::fflush(stdout);
    });
    sampler.start(100);
    if (cancelAfterMs >= 0)
        QTimer::singleShot(cancelAfterMs, [&] {
            cancelledAtNs = clock.nsecsElapsed();
            read.progress.cancel();
        });
    clock.start();
    read.thread->start();
    loop.exec();
    const qint64 endNs = clock.nsecsElapsed();
    read.thread->wait();
    delete read.thread;
    const QByteArray outcome = read.result.ok() ? QByteArrayLiteral("read")
                               : read.result.outcome == MeasurementReadResult::Outcome::Cancelled
                                   ? QByteArrayLiteral("cancelled")
                                   : read.result.message.toLocal8Bit();
    std::printf("slow disk: outcome=%s rows=%d rows_seen=%lld seconds=%.3f longest_tick_gap_ms=%lld",
                outcome.constData(), read.result.rows, static_cast<long long>(read.progress.done()),
                double(endNs) / 1e9, static_cast<long long>(gaps.longestMs()));
    if (cancelledAtNs >= 0)
        std::printf(" cancel_after_s=%.3f cancel_to_return_ms=%.1f", double(cancelledAtNs) / 1e9,
                    double(endNs - cancelledAtNs) / 1e6);
    std::printf("\n");
    std::fflush(stdout);
}

// A run with the slow disk preloaded: reads the file whole unless told not to, then once cancelled.
int slowDiskRun(const QString &path, const Options &options) {
    std::printf("slow disk: %s bytes/s\n", std::getenv("SLOW_DISK_READ_BYTES_PER_S"));
    if (!std::getenv("BENCH_OPEN_CANCEL_ONLY"))
        readOnWorker(path, -1);
    readOnWorker(path, options.cancelAfterMs);
    QThreadPool::globalInstance()->waitForDone();
    return 0;
}

// Runs this program again with the slow disk preloaded, reading path at bytesPerSecond.
void runOnSlowDisk(const QString &path, const QString &folder, const QString &bytesPerSecond, bool cancelOnly) {
    QProcess slow;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(SHIM_PATH));
    environment.insert(QStringLiteral("SLOW_DISK_DIR"), folder);
    environment.insert(QStringLiteral("SLOW_DISK_READ_BYTES_PER_S"), bytesPerSecond);
    environment.insert(QStringLiteral("BENCH_OPEN_FILE"), path);
    if (cancelOnly)
        environment.insert(QStringLiteral("BENCH_OPEN_CANCEL_ONLY"), QStringLiteral("1"));
    slow.setProcessEnvironment(environment);
    slow.setProcessChannelMode(QProcess::ForwardedChannels);
    slow.start(QCoreApplication::applicationFilePath(), QCoreApplication::arguments().mid(1));
    slow.waitForFinished(-1);
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const Options options = parse(QCoreApplication::arguments());
    if (const char *file = std::getenv("BENCH_OPEN_FILE"))
        return slowDiskRun(QString::fromLocal8Bit(file), options);

    QTemporaryDir dir(QDir(options.folder).filePath(QStringLiteral("bench_open-XXXXXX")));
    if (!dir.isValid()) {
        std::fprintf(stderr, "cannot create a folder in %s\n", qPrintable(options.folder));
        return 1;
    }
    const QString path = dir.filePath(QStringLiteral("data.csv"));
    if (!writeFile(path, options.rows))
        return 1;
    // The samples written are given back; what stays is the program before any reading.
    std::printf("file=%s bytes=%lld rows=%d rss_mib=%.1f\n", qPrintable(path),
                static_cast<long long>(QFileInfo(path).size()), options.rows, statusMiB("VmRSS"));
    std::fflush(stdout);
    fromPageCache(path, options);

    runOnSlowDisk(path, dir.path(), options.bytesPerSecond, false);
    runOnSlowDisk(path, dir.path(), options.slowerBytesPerSecond, true);
    return 0;
}
