#include "export_file.h"

#include "measurement_lines.h"
#include "replacement_file.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <memory>

namespace {

using namespace MeasurementLines;

constexpr std::size_t bufferSize = std::size_t(1) << 20;
// The longest row: the row number, what follows it, two signed 32-bit values with their signs, the separator between
// them and the line end.
constexpr std::size_t maxRowSize = (std::numeric_limits<std::size_t>::digits10 + 1) +
                                   std::size_t(afterRowNumber.size()) +
                                   2 * (std::numeric_limits<qint32>::digits10 + 2) + 1 + std::size_t(lineEnd.size());

// Collects the output in large blocks: one system call per mebibyte instead of one per row. The first failure ends the
// output: nothing is written after it.
class BufferedOutput {
public:
    explicit BufferedOutput(ReplacementFile &file) : m_file(file), m_data(new char[bufferSize]) {}

    bool hasRoom(std::size_t size) const { return bufferSize - m_used >= size; }
    char *space() { return m_data.get() + m_used; }
    void advance(const char *end) { m_used = std::size_t(end - m_data.get()); }
    bool append(QByteArrayView bytes) {
        if (!hasRoom(std::size_t(bytes.size())) && flush() != 0)
            return false;
        advance(std::copy(bytes.begin(), bytes.end(), space()));
        return true;
    }
    // Returns the operating-system error that ended the output, 0 while there is none.
    int flush() {
        if (m_error == 0)
            m_error = m_file.write(m_data.get(), m_used);
        m_used = 0;
        return m_error;
    }
    int error() const { return m_error; }

private:
    ReplacementFile &m_file;
    std::unique_ptr<char[]> m_data;
    std::size_t m_used = 0;
    int m_error = 0;
};

// What writeLines returns when it stopped on request; operating-system errors are all positive.
constexpr int stoppedOnRequest = ReplacementFile::declined;

QByteArray clockLine(QByteArrayView label, const ClockTime &time) {
    const QString line = QLatin1String(label) % L0(time.hour) % QLatin1Char(':') % L0(time.minute) % QLatin1Char(':') %
                         L0(time.second) % QLatin1Char(':') % QString::number(time.hundredths) % QLatin1String(lineEnd);
    return line.toLatin1();
}

char *put(char *out, QByteArrayView bytes) {
    return std::copy(bytes.begin(), bytes.end(), out);
}

char *formatRow(char *out, std::size_t number, qint32 time, qint32 distance) {
    char *const end = out + maxRowSize;
    out = std::to_chars(out, end, number).ptr;
    out = put(out, afterRowNumber);
    out = std::to_chars(out, end, time).ptr;
    *out++ = separator;
    out = std::to_chars(out, end, distance).ptr;
    return put(out, lineEnd);
}

// Hands the buffered block, which ends with row `rows`, to the file. Returns an operating-system error in Windows
// numbering, stoppedOnRequest, or 0 to go on.
int handOverBlock(BufferedOutput &out, std::size_t rows, JobProgress &progress) {
    if (const int error = out.flush())
        return error;
    progress.setDone(qint64(rows));
    return progress.cancelled() ? stoppedOnRequest : 0;
}

// Returns an operating-system error in Windows numbering, stoppedOnRequest, or 0 on success.
int writeLines(ReplacementFile &file, const ClockTime &start, const ClockTime &end, std::span<const qint32> times,
               std::span<const qint32> distances, JobProgress &progress) {
    BufferedOutput out(file);
    // The head is far smaller than the buffer, so it never ends a block of its own.
    const bool headWritten = out.append(clockLine(startLabel, start)) && out.append(clockLine(endLabel, end)) &&
                             out.append(header) && out.append(lineEnd);
    if (!headWritten)
        return out.error();
    for (std::size_t k = 0; k < times.size(); ++k) {
        if (!out.hasRoom(maxRowSize)) {
            if (const int error = handOverBlock(out, k, progress))
                return error;
        }
        out.advance(formatRow(out.space(), k + 1, times[k], distances[k]));
    }
    return handOverBlock(out, times.size(), progress);
}

} // namespace

ExportResult writeMeasurementFile(const QString &path, const ClockTime &start, const ClockTime &end,
                                  std::span<const qint32> times, std::span<const qint32> distances,
                                  JobProgress *progress) {
    Q_ASSERT(times.size() == distances.size());
    const std::size_t count = std::min(times.size(), distances.size());

    // No system has a file without a name, and its folder would be a guess where the temporary file must not go.
    if (path.isEmpty())
        return ExportResult::failure(ExportCode::InvalidFilename);
    JobProgress unwatched;
    JobProgress &watch = progress ? *progress : unwatched;
    // An unfinished file is removed when this goes out of scope, so a stop needs nothing more than an early return.
    ReplacementFile file;
    int error = file.open(path, [&watch] { return watch.ask(JobQuestion::WriteInPlace); });
    if (error == 0)
        error = writeLines(file, start, end, times.first(count), distances.first(count), watch);
    if (error == 0)
        error = file.close();
    // The flush to the disk can take seconds; a stop asked for meanwhile still keeps the target as it was.
    if (error == 0 && watch.cancelled())
        error = stoppedOnRequest;
    if (error == 0)
        error = file.replaceTarget();
    ExportResult result = error == stoppedOnRequest ? ExportResult::cancellation()
                          : error == 0              ? ExportResult{}
                                                    : ExportResult::failure(exportErrorCode(error));
    result.targetChanged = !result.ok() && file.targetWritten();
    return result;
}
