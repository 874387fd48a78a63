// What a killed program loses of its recording: a child process records a sample every millisecond with the recovery
// file's writer following, on a disk whose flush takes 0, 600 or 1500 ms (slow_disk, preloaded into the child), and is
// killed (SIGKILL) at a moment between 2 and 3.5 s; the samples published then but missing from its recovery file are
// the milliseconds lost. Prints every kill and the spread per flush time; never fails.
//
// Usage: bench_kill [--kills N]
#include "recording_state.h"
#include "recovery_folder.h"
#include "recovery_writer.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The child: records until it is killed, telling through the shared counter how many samples it has published.
int record(const char *folder, const char *counterPath) {
    const int fd = ::open(counterPath, O_RDWR);
    auto *published = static_cast<std::atomic<qint64> *>(
        ::mmap(nullptr, sizeof(std::atomic<qint64>), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
    RecordingState state;
    RecoveryWriter writer(QString::fromLocal8Bit(folder), {{12, 0, 0, 0}, 0});
    writer.follow(state.samples());
    auto next = std::chrono::steady_clock::now();
    for (qint32 k = 1;; ++k) {
        std::this_thread::sleep_until(next);
        next += std::chrono::milliseconds(1);
        state.CZAS = k;
        state.ODLEGLOSC = 100 + k % 900;
        state.appendSample();
        published->store(k, std::memory_order_release);
    }
}

qint64 lostMs(int flushMs) {
    QTemporaryDir folder;
    const QString counterPath = folder.filePath(QStringLiteral("published"));
    const QString recordings = folder.filePath(QStringLiteral("recovery"));
    {
        QFile counter(counterPath);
        counter.open(QIODevice::WriteOnly);
        counter.write(QByteArray(sizeof(qint64), '\0'));
    }
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(SHIM_PATH));
    environment.insert(QStringLiteral("SLOW_DISK_DIR"), recordings);
    environment.insert(QStringLiteral("SLOW_DISK_FLUSH_MS"), QString::number(flushMs));
    environment.insert(QStringLiteral("SLOW_DISK_BYTES_PER_S"), QStringLiteral("1e12"));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), recordings, counterPath});
    child.waitForStarted();
    QThread::msleep(2000 + QRandomGenerator::global()->bounded(1500));
    ::kill(pid_t(child.processId()), SIGKILL);
    child.waitForFinished();

    QFile counter(counterPath);
    counter.open(QIODevice::ReadOnly);
    qint64 published = 0;
    std::memcpy(&published, counter.readAll().constData(), sizeof published);
    const QStringList files = recoveryFiles(recordings);
    QString error;
    const qint64 inFile = files.size() == 1 ? readRecoveryFile(files.front(), error).sampleCount() : 0;
    return published - inFile;
}

} // namespace

int main(int argc, char *argv[]) {
    if (argc == 4 && std::strcmp(argv[1], "--child") == 0) {
        QCoreApplication app(argc, argv);
        return record(argv[2], argv[3]);
    }
    QCoreApplication app(argc, argv);
    int kills = 5;
    if (argc == 3 && std::strcmp(argv[1], "--kills") == 0)
        kills = std::max(1, std::atoi(argv[2]));
    for (const int flushMs : {0, 600, 1500}) {
        std::vector<qint64> lost;
        for (int i = 0; i < kills; ++i) {
            lost.push_back(lostMs(flushMs));
            std::printf("flush_ms=%d kill=%d lost_ms=%lld\n", flushMs, i + 1, static_cast<long long>(lost.back()));
            std::fflush(stdout);
        }
        std::sort(lost.begin(), lost.end());
        std::printf("flush_ms=%d kills=%d lost_ms min=%lld median=%lld max=%lld\n", flushMs, kills,
                    static_cast<long long>(lost.front()), static_cast<long long>(lost[lost.size() / 2]),
                    static_cast<long long>(lost.back()));
    }
    return 0;
}
