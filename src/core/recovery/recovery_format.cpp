/*
 * Encodes the parts of a recovery file and reads a whole file back into a RecoveredRecording, as
 * far as its checksums hold. The encode functions go through Writer, which appends little-endian
 * fields and ends each part with a CRC. On the way back, readRecoveryFile loads the file into
 * memory and readRecovery checks the header, then walks the rest with a RecordScanner. The walk
 * carries the next expected sample number, by which the scanner turns down samples and gaps that
 * would go back.
 */
#include "recovery_format.h"

#include "crc32.h"
#include "input_file.h"
#include "sample_block.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

constexpr char magic[8] = {'D', 'L', 'R', 'E', 'C', 'O', 'V', '\n'};
// Three fields of 4 bytes and the 8-byte time. recordAt reads them at offsets 0, 4, 8 and 12, and
// the samples start at 20.
constexpr qsizetype recordHeadSize = 20;
constexpr qsizetype crcSize = 4;
constexpr qsizetype sampleSize = 8;
constexpr qsizetype emptyRecordSize = recordHeadSize + crcSize;

// These values are stored in the files, so changing one would make existing records unreadable.
enum Kind : quint32 { samplesKind = 1, gapKind = 2, savedKind = 3 };

class Writer {
public:
    explicit Writer(qsizetype size) { m_bytes.reserve(size); }
    // T sets the width in the file, so callers name it: put<quint16> writes two bytes whatever
    // type the field has in memory.
    template <typename T> void put(T value) {
        char raw[sizeof(T)];
        qToLittleEndian(value, raw);
        m_bytes.append(raw, sizeof(T));
    }
    void putBytes(QByteArrayView bytes) { m_bytes.append(bytes); }
    // Covers everything put so far, so it must be the last put. The CRC is worked out before its
    // own four bytes are added.
    void putCrc() { put<quint32>(crc32(m_bytes)); }
    QByteArray take() { return std::move(m_bytes); }

private:
    QByteArray m_bytes;
};

// Checks no bounds: the caller makes sure that sizeof(T) bytes lie at offset. The address need not
// be aligned, which the byte-by-byte search relies on.
template <typename T> T get(QByteArrayView data, qsizetype offset) {
    return qFromLittleEndian<T>(data.data() + offset);
}

// Both spans are read up to times.size(), so distances must be at least as long. Two samples give
// 20 + 2 * 8 + 4 = 40 bytes.
QByteArray encodeRecord(Kind kind, qint32 first, std::span<const qint32> times, std::span<const qint32> distances,
                        qint64 writtenAtMs) {
    Writer out(recordHeadSize + qsizetype(times.size()) * sampleSize + crcSize);
    out.put<quint32>(kind);
    out.put<quint32>(quint32(first));
    out.put<quint32>(quint32(times.size()));
    out.put<qint64>(writtenAtMs);
    for (std::size_t i = 0; i < times.size(); ++i) {
        out.put<qint32>(times[i]);
        out.put<qint32>(distances[i]);
    }
    out.putCrc();
    return out.take();
}

bool validClock(const ClockTime &time) {
    return time.hour <= 23 && time.minute <= 59 && time.second <= 59 && time.hundredths <= 99;
}

struct Record {
    quint32 kind;
    quint32 first;
    quint32 count;
    qint64 writtenAtMs;
    qsizetype at;
    qsizetype size;
};

// Finds the records in the data, behind damage too. Numbers never go back in a recording, so a record is taken only
// when it continues what was read (samples may have been lost in between, never repeated).
class RecordScanner {
public:
    // Accepted records do not overlap and so cost at most the data's size in all; the rest of the
    // budget, three times the data and a mebibyte, is left for candidates that fail.
    explicit RecordScanner(QByteArrayView data) : m_data(data), m_crcBudget(4 * data.size() + (1 << 20)) {}

    bool exhausted() const { return m_crcBudget < 0; }

    // The record at `at` when it passes every check, with samples numbered from `next` on.
    std::optional<Record> recordAt(qsizetype at, quint32 next) {
        const qsizetype left = m_data.size() - at;
        if (left < emptyRecordSize)
            return std::nullopt;
        const Record record{get<quint32>(m_data, at),
                            get<quint32>(m_data, at + 4),
                            get<quint32>(m_data, at + 8),
                            get<qint64>(m_data, at + 12),
                            at,
                            0};
        // The count is checked before a size is worked out from it, so a damaged count gives at
        // most 24 + 65536 * 8 = 524312 bytes.
        if (!plausible(record, next))
            return std::nullopt;
        const qsizetype size = emptyRecordSize + qsizetype(record.count) * sampleSize;
        if (left < size)
            return std::nullopt;
        // Each CRC checked costs its record's length: damage behind which the search checks many candidates must not
        // turn a read of the file into hours.
        m_crcBudget -= size;
        // The budget is tested first, so the CRC of the candidate that overdraws it is not
        // computed.
        if (exhausted() || get<quint32>(m_data, at + size - crcSize) != crc32(m_data.sliced(at, size - crcSize)))
            return std::nullopt;
        Record found = record;
        found.size = size;
        return found;
    }

private:
    static bool plausible(const Record &record, quint32 next) {
        constexpr auto capacity = quint64(SampleBlock::storeCapacity);
        switch (record.kind) {
        case samplesKind:
            // The last number is worked out in 64 bits so that it cannot wrap: first 101 with
            // count 50 ends at 150.
            return record.count >= 1 && record.count <= quint32(RecoveryFormat::maxSamplesPerRecord) &&
                   record.first >= next && quint64(record.first) - 1 + record.count <= capacity;
        case gapKind:
            // A gap names the sample after it, so one behind a full store carries capacity + 1.
            return record.count == 0 && record.first >= next && record.first <= capacity + 1;
        case savedKind:
            // Not compared with next: a saved record speaks of earlier samples, so its number may
            // well lie below it.
            return record.count == 0 && record.first >= 1 && record.first <= capacity;
        default:
            return false;
        }
    }

    QByteArrayView m_data;
    qint64 m_crcBudget;
};

// The header's fields, when it passes its check; a damaged header leaves the recording without a known start.
void readHeader(QByteArrayView data, RecoveredRecording &result) {
    const qsizetype crcAt = RecoveryFormat::headerSize - crcSize;
    if (std::memcmp(data.data(), magic, sizeof magic) != 0 || get<quint32>(data, crcAt) != crc32(data.first(crcAt))) {
        result.headerDamaged = true;
        // Nothing in a damaged header can be relied on, so the current version is filled in and
        // the records are still searched.
        result.version = RecoveryFormat::version;
        return;
    }
    result.version = get<quint32>(data, 8);
    RecoveryHeader &header = result.header;
    header.runStart = {get<quint16>(data, 12), get<quint16>(data, 14), get<quint16>(data, 16), get<quint16>(data, 18)};
    header.runStartedAtMs = get<qint64>(data, 20);
    // The CRC shows only that the bytes are as written, so the time itself is checked too. A bad
    // one clears both start times, but the version read is kept.
    if (!validClock(header.runStart)) {
        result.headerDamaged = true;
        header = {};
    }
}

} // namespace

qint64 RecoveryFormat::maxFileSize() {
    constexpr qint64 capacity = SampleBlock::storeCapacity;
    // Gaps can stand before each sample and behind the last, hence capacity + 1. For a capacity of
    // 10 this gives 32 + 10 * 32 + 2 * 11 * 24 = 880 bytes.
    return headerSize + capacity * (emptyRecordSize + sampleSize) + 2 * (capacity + 1) * emptyRecordSize;
}

// The order of the puts fixes the offsets readHeader uses: version at 8, clock time from 12,
// start-up at 20, CRC at 28.
QByteArray encodeRecoveryHeader(const RecoveryHeader &header) {
    Writer out(RecoveryFormat::headerSize);
    out.putBytes(QByteArrayView(magic, sizeof magic));
    out.put<quint32>(RecoveryFormat::version);
    out.put<quint16>(header.runStart.hour);
    out.put<quint16>(header.runStart.minute);
    out.put<quint16>(header.runStart.second);
    out.put<quint16>(header.runStart.hundredths);
    out.put<qint64>(header.runStartedAtMs);
    out.putCrc();
    return out.take();
}

QByteArray encodeRecoverySamples(qint32 firstNumber, std::span<const qint32> times, std::span<const qint32> distances,
                                 qint64 writtenAtMs) {
    // A longer record would be turned down by plausible on reading, so callers must split their
    // samples first.
    Q_ASSERT(times.size() == distances.size() && qsizetype(times.size()) <= RecoveryFormat::maxSamplesPerRecord);
    return encodeRecord(samplesKind, firstNumber, times, distances, writtenAtMs);
}

QByteArray encodeRecoveryGap(qint32 nextNumber, qint64 writtenAtMs) {
    return encodeRecord(gapKind, nextNumber, {}, {}, writtenAtMs);
}

QByteArray encodeRecoverySaved(qint32 lastNumber, qint64 savedAtMs) {
    return encodeRecord(savedKind, lastNumber, {}, {}, savedAtMs);
}

RecoveredRecording readRecovery(QByteArrayView data) {
    RecoveredRecording result;
    if (data.size() < RecoveryFormat::headerSize)
        return result;
    readHeader(data, result);
    if (!result.headerDamaged &&
        (result.version < RecoveryFormat::oldestReadVersion || result.version > RecoveryFormat::version)) {
        result.status = RecoveredRecording::Status::UnknownVersion;
        return result;
    }

    // Sized to what the file can hold: a leftover of a few samples should not cost a full store's block.
    const qint64 fits = (data.size() - RecoveryFormat::headerSize) / sampleSize;
    // A file of 1000 bytes gives at most (1000 - 32) / 8 = 121 samples. Record heads and CRCs only
    // lower that, so the appends below stay within the block.
    const auto samples = SampleBlock::create(qint32(std::min<qint64>(SampleBlock::storeCapacity, fits)));
    RecordScanner scanner(data);
    quint32 next = 1;
    bool anyRecord = false;
    qsizetype at = RecoveryFormat::headerSize;
    // Where the current stretch of damage began, or -1 outside one.
    qsizetype damageFrom = -1;
    while (!scanner.exhausted() && data.size() - at >= emptyRecordSize) {
        const std::optional<Record> record = scanner.recordAt(at, next);
        if (!record) {
            if (damageFrom < 0)
                damageFrom = at;
            // Damage can have any length, so the next good record may start at any byte.
            ++at;
            continue;
        }
        if (damageFrom >= 0)
            result.damagedBytes += at - std::exchange(damageFrom, -1);
        anyRecord = true;
        // Moves neither next nor lastNumber, as it brings no samples. A later saved record
        // replaces an earlier one.
        if (record->kind == savedKind) {
            result.savedUpTo = qint32(record->first);
            result.savedAtMs = record->writtenAtMs;
        } else {
            // With samples up to 100 read, next is 101, and a record starting at 151 counts 50 as
            // lost. plausible has ruled out a first below next, so the difference cannot wrap.
            result.lostSamples += qint32(record->first - next);
            next = record->first;
            // Samples up to the one before this record existed, read or lost.
            result.lastNumber = qint32(next - 1);
        }
        // A position in the block, not the recording's number: with 100 samples read and 50 lost,
        // a gap before sample 151 is noted as 101.
        if (record->kind == gapKind)
            result.gapsBefore.push_back(samples->published() + 1);
        for (quint32 i = 0; i < record->count; ++i) {
            const qsizetype sample = record->at + recordHeadSize + qsizetype(i) * sampleSize;
            samples->append(get<qint32>(data, sample), get<qint32>(data, sample + 4));
        }
        if (record->kind == samplesKind) {
            next += record->count;
            result.lastNumber = qint32(next - 1);
            result.lastWrittenAtMs = record->writtenAtMs;
        }
        at += record->size;
    }
    // What follows the last good record never led to another: a record cut short, or damage at the end.
    result.tornBytes = data.size() - (damageFrom >= 0 ? damageFrom : at);
    // The torn end counts as damage as well; damaged() compares the two sums to tell whether there
    // was any damage before it.
    result.damagedBytes += result.tornBytes;
    // An intact header, one whole record or the bare magic is enough to know the file by. With no
    // records it is then Read, with no samples.
    if (!anyRecord && result.headerDamaged && std::memcmp(data.data(), magic, sizeof magic) != 0)
        return result;
    result.samples = samples;
    result.status = RecoveredRecording::Status::Read;
    return result;
}

RecoveredRecording readRecoveryFile(const QString &path, QString &error) {
    // Read rather than mapped: a mapped file that fails to read (a bad sector, a file cut short meanwhile) ends the
    // program instead of reporting an error.
    InputFile file;
    // Each failure, here and below, sets the reason and returns a default recording, whose status
    // is NotRecovery.
    switch (file.open(path, InputFile::Links::Refuse)) {
    case InputFile::Failure::None:
        break;
    case InputFile::Failure::Missing:
        error = QStringLiteral("it no longer exists");
        return {};
    case InputFile::Failure::NotRegular:
        error = QStringLiteral("it is not a regular file but a folder, a device or a pipe");
        return {};
    case InputFile::Failure::Link:
        error = QStringLiteral("it is a symbolic link, not a file");
        return {};
    case InputFile::Failure::AccessDenied:
    case InputFile::Failure::Other:
        error = file.errorString();
        return {};
    }
    // Checked before the buffer is allocated, so that a huge file costs no memory.
    if (file.size() > RecoveryFormat::maxFileSize()) {
        error = QStringLiteral("it is larger than any recovery file can be");
        return {};
    }
    QByteArray contents(file.size(), Qt::Uninitialized);
    // A read may give fewer bytes than asked for, so it is repeated until the uninitialized buffer
    // is full.
    for (qint64 read = 0; read < contents.size();) {
        const qint64 got = file.read(contents.data() + read, contents.size() - read);
        if (got <= 0) {
            error = got < 0 ? file.errorString() : QStringLiteral("it was cut short while it was read");
            return {};
        }
        read += got;
    }
    // From here on error is left alone: a file that was read but is no recovery file shows only in
    // the status.
    return readRecovery(contents);
}
