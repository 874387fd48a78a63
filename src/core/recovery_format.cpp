/*
 * Turns a recording's header, samples and gaps into checksummed little-endian bytes, and reads
 * such bytes back. The encoders keep no state, so the caller must append the header first and then
 * records whose numbering runs on. Reading goes front to back in one pass and stops at the first
 * record that does not fit, keeping what came before it.
 */
#include "recovery_format.h"

#include "crc32.h"
#include "recording_state.h"

#include <QtEndian>

#include <cstring>

namespace {

constexpr char magic[8] = {'D', 'L', 'R', 'E', 'C', 'O', 'V', '\n'};
// Kind, first number and count take 4 bytes each and the write time 8, so a record's samples start
// at its byte 20.
constexpr qsizetype recordHeadSize = 20;
constexpr qsizetype crcSize = 4;
constexpr qsizetype sampleSize = 8;

enum Kind : quint32 { samplesKind = 1, gapKind = 2 };

// Collects one header or record. The CRC covers all bytes put so far, so putCrc() has to come
// last.
class Writer {
public:
    explicit Writer(qsizetype size) { m_bytes.reserve(size); }
    template <typename T> void put(T value) {
        char raw[sizeof(T)];
        qToLittleEndian(value, raw);
        m_bytes.append(raw, sizeof(T));
    }
    void putBytes(QByteArrayView bytes) { m_bytes.append(bytes); }
    void putCrc() { put<quint32>(crc32(m_bytes)); }
    QByteArray take() { return std::move(m_bytes); }

private:
    QByteArray m_bytes;
};

// Checks no bounds: the caller must already know that sizeof(T) bytes from offset lie within data.
template <typename T> T get(QByteArrayView data, qsizetype offset) {
    return qFromLittleEndian<T>(data.data() + offset);
}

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

} // namespace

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
    Q_ASSERT(times.size() == distances.size() && qsizetype(times.size()) <= RecoveryFormat::maxSamplesPerRecord);
    return encodeRecord(samplesKind, firstNumber, times, distances, writtenAtMs);
}

QByteArray encodeRecoveryGap(qint32 nextNumber, qint64 writtenAtMs) {
    return encodeRecord(gapKind, nextNumber, {}, {}, writtenAtMs);
}

RecoveredRecording readRecovery(QByteArrayView data) {
    RecoveredRecording result;
    if (data.size() < RecoveryFormat::headerSize || std::memcmp(data.data(), magic, sizeof magic) != 0)
        return result;
    // The version is looked at before the CRC, whose place is known only for this version's
    // header.
    result.version = get<quint32>(data, 8);
    if (result.version != RecoveryFormat::version) {
        result.status = RecoveredRecording::Status::UnknownVersion;
        return result;
    }
    const qsizetype headerCrcAt = RecoveryFormat::headerSize - crcSize;
    if (get<quint32>(data, headerCrcAt) != crc32(data.first(headerCrcAt)))
        return result;
    RecoveryHeader &header = result.header;
    header.runStart = {get<quint16>(data, 12), get<quint16>(data, 14), get<quint16>(data, 16), get<quint16>(data, 18)};
    header.runStartedAtMs = get<qint64>(data, 20);
    if (!validClock(header.runStart))
        return result;
    result.status = RecoveredRecording::Status::Read;

    qsizetype at = RecoveryFormat::headerSize;
    for (;;) {
        const qsizetype left = data.size() - at;
        if (left < recordHeadSize + crcSize)
            break;
        const quint32 kind = get<quint32>(data, at);
        const quint32 first = get<quint32>(data, at + 4);
        const quint32 count = get<quint32>(data, at + 8);
        const qint64 writtenAtMs = get<qint64>(data, at + 12);
        const quint32 next = quint32(result.times.size()) + 1;
        // Tested before the count is used for a size, so a damaged count is refused early. With 5
        // samples kept, next is 6: a samples record must start at 6, and a gap marked at 6 leaves
        // next unchanged for the samples after it. The sum is made in 64 bits so that it cannot
        // wrap.
        const bool fits = kind == samplesKind
                              ? count >= 1 && count <= quint32(RecoveryFormat::maxSamplesPerRecord) && first == next &&
                                    quint64(next) - 1 + count <= quint64(RecordingState::capacity)
                              : kind == gapKind && count == 0 && first == next;
        if (!fits)
            break;
        // Three samples give 20 + 24 + 4 = 48 bytes, with the CRC at byte 44. The length is
        // compared first, as that CRC can be read only when the whole record is there.
        const qsizetype size = recordHeadSize + qsizetype(count) * sampleSize + crcSize;
        if (left < size || get<quint32>(data, at + size - crcSize) != crc32(data.sliced(at, size - crcSize)))
            break;
        if (kind == gapKind)
            result.gapsBefore.push_back(qint32(first));
        for (quint32 i = 0; i < count; ++i) {
            const qsizetype sample = at + recordHeadSize + qsizetype(i) * sampleSize;
            result.times.push_back(get<qint32>(data, sample));
            result.distances.push_back(get<qint32>(data, sample + 4));
        }
        if (kind == samplesKind)
            result.lastWrittenAtMs = writtenAtMs;
        at += size;
    }
    // Here at is the start of the first record refused, so whole records behind a damaged one
    // count as dropped too.
    result.droppedBytes = data.size() - at;
    return result;
}
