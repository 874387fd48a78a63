// The recovery file's cost and protection: what an append costs the polling tick with the writer following, how long
// a published sample takes to reach the file at a 1 ms period (what a killed program can lose), and how a full store
// is written. Prints numbers; never fails.
#include "recording_state.h"
#include "recovery_writer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

const RecoveryHeader run{{12, 0, 0, 0}, 0};

// The distance cycles through 6 to 1005: k = 999 gives 1005 and k = 1000 gives 6 again.
void accept(RecordingState &state, qint32 k) {
    state.CZAS = 1000 + k;
    state.ODLEGLOSC = 6 + k % 1000;
    state.appendSample();
}

// An empty result means there is not exactly one recovery file, and both polling callers take that
// as "not there yet" and ask again.
QString onlyFile(const QString &folder) {
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.recovery")}, QDir::Files);
    return files.size() == 1 ? folder + QLatin1Char('/') + files.front() : QString();
}

// Reads and decodes the whole file on every call. A file that cannot be opened counts as holding
// no samples.
qint32 samplesInFile(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? readRecovery(file.readAll()).sampleCount() : 0;
}

void appendCost() {
    constexpr qint32 samples = 5'000'000;
    // The pass without a writer is the baseline, so the difference between the two printed figures
    // is what following adds to an append.
    for (const bool following : {false, true}) {
        QTemporaryDir dir;
        RecordingState state;
        // Declared after the folder and the state, so it is destroyed before either of them.
        std::unique_ptr<RecoveryWriter> writer;
        if (following) {
            writer = std::make_unique<RecoveryWriter>(dir.path(), run);
            writer->follow(state.samples());
        }
        QElapsedTimer clock;
        // Started after the writer is set up, so only the appends are timed.
        clock.start();
        for (qint32 k = 0; k < samples; ++k)
            accept(state, k);
        std::printf("append writer=%s samples=%d ns_per_append=%.2f\n", following ? "following" : "none", samples,
                    double(clock.nsecsElapsed()) / samples);
    }
}

// Samples published every millisecond for ten seconds; a watcher reads the file as another program would after a
// kill, and notes when each sample is first there.
void handOffLag() {
    constexpr int samples = 10'000;
    QTemporaryDir dir;
    RecordingState state;
    RecoveryWriter writer(dir.path(), run);
    writer.follow(state.samples());
    // Sized in full before the watcher starts, so it never reallocates while both threads use it.
    // Samples count from 1 and slot 0 stays unused.
    std::vector<std::chrono::steady_clock::time_point> published(samples + 1);
    std::vector<double> lagMs;
    std::atomic<qint32> count{0};
    std::atomic<bool> done{false};
    std::thread watcher([&] {
        QString path;
        qint32 seen = 0;
        // After the last sample the watcher goes on until it has seen the full count in the file.
        while (!done || seen < count) {
            if (path.isEmpty())
                path = onlyFile(dir.path());
            const qint32 now = path.isEmpty() ? 0 : samplesInFile(path);
            // Taken after the read, so a lag includes the time to read the file and the wait since
            // the previous look.
            const auto at = std::chrono::steady_clock::now();
            // The file can already hold a sample that count does not include yet, so the range
            // stops at count, below which the publishing times are set.
            for (qint32 k = seen + 1; k <= std::min(now, count.load()); ++k)
                lagMs.push_back(std::chrono::duration<double, std::milli>(at - published[k]).count());
            seen = std::max(seen, std::min(now, count.load()));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    auto next = std::chrono::steady_clock::now();
    for (qint32 k = 1; k <= samples; ++k) {
        std::this_thread::sleep_until(next);
        // Stepping from the planned time, not from now, keeps a late wake-up from shifting all
        // later samples.
        next += std::chrono::milliseconds(1);
        published[k] = std::chrono::steady_clock::now();
        accept(state, k);
        // Set last, because it tells the watcher that published[k] can be read.
        count = k;
    }
    done = true;
    // The watcher fills lagMs, so it must have ended before the sort.
    watcher.join();
    std::sort(lagMs.begin(), lagMs.end());
    std::printf("handoff period_ms=1 samples=%zu lag_ms_median=%.1f lag_ms_p99=%.1f lag_ms_max=%.1f\n", lagMs.size(),
                lagMs[lagMs.size() / 2], lagMs[lagMs.size() * 99 / 100], lagMs.back());
}

void fullStore() {
    QTemporaryDir dir;
    RecordingState state;
    RecoveryWriter writer(dir.path(), run);
    writer.follow(state.samples());
    QElapsedTimer clock;
    clock.start();
    for (qint32 k = 0; k < SampleBlock::storeCapacity; ++k)
        accept(state, k);
    const qint64 appended = clock.elapsed();
    QString path;
    // The path is assigned first, so the size is only asked of a file that was found. For
    // 9,999,000 samples the wait ends at 79,992,000 + 152 * 24 = 79,995,648 bytes, the division
    // dropping the last, partial 65,536.
    while ((path = onlyFile(dir.path())).isEmpty() ||
           QFile(path).size() < qint64(SampleBlock::storeCapacity) * 8 + SampleBlock::storeCapacity / 65536 * 24)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::printf("full_store samples=%d appended_ms=%lld on_file_ms=%lld file_mb=%.1f read_back=%d\n",
                SampleBlock::storeCapacity, static_cast<long long>(appended), static_cast<long long>(clock.elapsed()),
                double(QFile(path).size()) / 1e6, samplesInFile(path));
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    appendCost();
    handOffLag();
    fullStore();
    return 0;
}
