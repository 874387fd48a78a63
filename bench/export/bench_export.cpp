// Writes a full sample store through the export writer and compares its time with dd writing as many bytes into the
// same folder, both synced to the disk; where there is no dd (Windows) only the export is timed. Usage: bench_export
// [folder] [rounds]; the folder defaults to the one holding this executable.
#include "export_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

constexpr qint32 Rows = 9999000;

// Takes its own copy, so sorting leaves the caller's rounds in order. An even count gives the
// upper of the two middle values: of four, the third smallest. An empty list would be read out of
// bounds, so callers pass at least one value.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The prefix brings its own trailing space, and is empty for the summary line. A ratio above 1
// means the export took longer than dd.
void printLine(const char *prefix, qint64 bytes, double exportSeconds, std::optional<double> ddSeconds) {
    std::printf("%srows=%d bytes=%lld export_s=%.3f", prefix, Rows, static_cast<long long>(bytes), exportSeconds);
    if (ddSeconds)
        std::printf(" dd_s=%.3f ratio=%.2f", *ddSeconds, exportSeconds / *ddSeconds);
    std::printf("\n");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const QString parent =
        arguments.size() > 1 && !arguments.at(1).isEmpty() ? arguments.at(1) : QCoreApplication::applicationDirPath();
    // Text that is not a number converts to 0 and is raised to 1, so the median at the end has at
    // least one export time.
    const int rounds = arguments.size() > 2 ? std::max(1, arguments.at(2).toInt()) : 3;

    // A device polled every 10 ms or so, with distances wandering through the device's usual range.
    std::vector<qint32> times(Rows);
    std::vector<qint32> distances(Rows);
    for (qint32 k = 0; k < Rows; ++k) {
        // Steps of 11, 11 and 8 ms: 125000, 125011, 125022, 125030. The last time is 100114992,
        // well within 32 bits.
        times[k] = 125000 + 10 * k + k % 3;
        // Stays within 100 to 2000 and wraps: k = 51 gives 1987, k = 52 gives 123. The largest
        // product, about 370 million, still fits in 32 bits.
        distances[k] = 100 + (k * 37) % 1901;
    }

    // Removed with its contents when main returns, on the error paths too.
    QTemporaryDir dir(QDir(parent).filePath(QStringLiteral("bench_export-XXXXXX")));
    if (!dir.isValid()) {
        std::fprintf(stderr, "cannot create a folder in %s\n", qPrintable(parent));
        return 1;
    }
    std::printf("folder=%s\n", qPrintable(dir.path()));
    const QString exportPath = dir.filePath(QStringLiteral("export.csv"));
    const QString ddPath = dir.filePath(QStringLiteral("dd.bin"));
    const QString dd = QStandardPaths::findExecutable(QStringLiteral("dd"));

    std::vector<double> exportSeconds;
    std::vector<double> ddSeconds;
    qint64 bytes = 0;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        const ExportResult result =
            writeMeasurementFile(exportPath, ClockTime{9, 5, 3, 7}, ClockTime::now(), times, distances);
        exportSeconds.push_back(timer.nsecsElapsed() / 1e9);
        if (!result.ok()) {
            std::fprintf(stderr, "export failed: %s\n", qPrintable(result.message));
            return 1;
        }
        // Read before the file is removed, because dd is given this size to write.
        bytes = QFileInfo(exportPath).size();
        QFile::remove(exportPath);
        const QByteArray roundLabel = QStringLiteral("round=%1 ").arg(round + 1).toLatin1();
        if (dd.isEmpty()) {
            printLine(roundLabel.constData(), bytes, exportSeconds.back(), std::nullopt);
            continue;
        }

        timer.start();
        // With count_bytes the count is in bytes, not 1 MiB blocks, so dd matches the export's
        // size exactly. The time includes starting the process.
        const int ddStatus = QProcess::execute(dd, {QStringLiteral("if=/dev/zero"), QStringLiteral("of=") + ddPath,
                                                    QStringLiteral("bs=1M"), QStringLiteral("count=%1").arg(bytes),
                                                    QStringLiteral("iflag=count_bytes"), QStringLiteral("conv=fsync"),
                                                    QStringLiteral("status=none")});
        ddSeconds.push_back(timer.nsecsElapsed() / 1e9);
        // Also catches a dd that crashed or could not start, which execute reports as negative
        // values.
        if (ddStatus != 0) {
            std::fprintf(stderr, "dd failed with status %d\n", ddStatus);
            return 1;
        }
        QFile::remove(ddPath);
        printLine(roundLabel.constData(), bytes, exportSeconds.back(), ddSeconds.back());
    }
    // The ratio here is that of the two medians, which may come from different rounds.
    printLine("", bytes, median(exportSeconds),
              ddSeconds.empty() ? std::nullopt : std::optional<double>(median(ddSeconds)));
    return 0;
}
