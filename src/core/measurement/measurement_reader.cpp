#include "measurement_reader.h"

#include "input_file.h"
#include "measurement_parser.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// The most one read of the system asks for: enough that the calls cost nothing beside the parsing, and few enough
// bytes to be parsed while they are still in the processor's cache.
constexpr qint64 largestPiece = qint64(1) << 20;
// The longest row the export writes, "9999000; -2147483648;-2147483648" with its line end, and the blanks around the
// fields that a spreadsheet may add.
constexpr qint64 bytesPerRow = 48;
// The start, end and header lines, and empty lines after the rows.
constexpr qint64 headBytes = 4096;

// How much to ask of the next read. A stop is seen between two reads, so where a read takes long the reads get smaller,
// down to 32 KiB, which even a medium of 100 KB/s delivers in a third of a second; they grow again as reads get quick.
class PieceSize {
public:
    qint64 bytes() const { return m_bytes; }
    void readTook(qint64 nanoseconds) {
        if (nanoseconds > slowReadNs)
            m_bytes = std::max(m_bytes / 2, smallestPiece);
        else if (nanoseconds < quickReadNs)
            m_bytes = std::min(m_bytes * 2, largestPiece);
    }

private:
    static constexpr qint64 smallestPiece = qint64(1) << 15;
    static constexpr qint64 slowReadNs = 50'000'000;
    static constexpr qint64 quickReadNs = 10'000'000;
    qint64 m_bytes = largestPiece;
};

MeasurementReadResult refusal(qint64 line, const QString &message) {
    MeasurementReadResult result;
    result.line = line;
    result.message = message;
    return result;
}

MeasurementReadResult refusal(const QString &message) {
    return refusal(0, message);
}

MeasurementReadResult tooLarge(qint64 size, qint32 capacity) {
    return refusal(
        QStringLiteral("The file is %1 bytes, more than a measurement file of at most %2 rows can be (%3 bytes)")
            .arg(QString::number(size), QString::number(capacity), QString::number(maxMeasurementFileSize(capacity))));
}

MeasurementReadResult unreadable(const InputFile &file) {
    return refusal(QStringLiteral("The file cannot be read: ") + file.errorString());
}

MeasurementReadResult openFailure(InputFile::Failure failure, const InputFile &file) {
    switch (failure) {
    case InputFile::Failure::Missing:
        return refusal(QStringLiteral("The file does not exist"));
    case InputFile::Failure::AccessDenied:
        return refusal(QStringLiteral("No permission to read the file"));
    case InputFile::Failure::NotRegular:
    case InputFile::Failure::Link:
        return refusal(QStringLiteral("Not a file: folders, devices and pipes cannot be opened"));
    case InputFile::Failure::Other:
    case InputFile::Failure::None:
        break;
    }
    return unreadable(file);
}

MeasurementReadResult changedMeanwhile() {
    return refusal(QStringLiteral("The file changed while it was read"));
}

MeasurementReadResult cancellation() {
    MeasurementReadResult result;
    result.outcome = MeasurementReadResult::Outcome::Cancelled;
    return result;
}

} // namespace

qint64 maxMeasurementFileSize(qint32 capacity) {
    return headBytes + bytesPerRow * capacity;
}

MeasurementReadResult readMeasurementFile(const QString &path, JobProgress *progress, qint32 capacity) {
    JobProgress unwatched;
    JobProgress &watch = progress ? *progress : unwatched;
    InputFile file;
    if (const InputFile::Failure failure = file.open(path); failure != InputFile::Failure::None)
        return openFailure(failure, file);
    const qint64 maxSize = maxMeasurementFileSize(capacity);
    if (file.size() > maxSize)
        return tooLarge(file.size(), capacity);

    std::shared_ptr<SampleBlock> block = SampleBlock::create(capacity);
    MeasurementParser parser(*block);
    // One buffer for the whole file: a piece, behind the start of a line the piece before left unfinished.
    const auto buffer = std::make_unique<char[]>(std::size_t(largestPiece + MeasurementParser::longestUnfinishedLine));
    PieceSize pieceSize;
    QElapsedTimer clock;
    qint64 kept = 0;
    qint64 total = 0;
    for (;;) {
        clock.start();
        const qint64 got = file.read(buffer.get() + kept, pieceSize.bytes());
        pieceSize.readTook(clock.nsecsElapsed());
        if (got < 0)
            return unreadable(file);
        if (got == 0)
            break;
        // The file may grow while it is read.
        total += got;
        if (total > maxSize)
            return tooLarge(total, capacity);
        const char *end = buffer.get() + kept + got;
        const char *rest = parser.feed(buffer.get(), end);
        if (parser.refusal())
            break;
        kept = end - rest;
        std::memmove(buffer.get(), rest, std::size_t(kept));
        // The rows of the whole file, from those of the part read: the first rows are the shortest, so the estimate
        // starts high and settles.
        watch.setTotal(std::max(parser.rows(), qint64(double(parser.rows()) * double(file.size()) / double(total))));
        watch.setDone(parser.rows());
        if (watch.cancelled())
            return cancellation();
    }
    parser.finish(buffer.get(), buffer.get() + kept);
    // Rows of the old and the new content would pass for one recording; a refusal may be the change's doing.
    if (!file.unchangedSinceOpened())
        return changedMeanwhile();
    if (const auto &refused = parser.refusal())
        return refusal(refused->line, refused->message);
    if (watch.cancelled())
        return cancellation();

    MeasurementReadResult result;
    result.outcome = MeasurementReadResult::Outcome::Read;
    result.samples = std::move(block);
    result.rows = qint32(parser.rows());
    result.start = parser.startTime();
    result.end = parser.endTime();
    return result;
}
