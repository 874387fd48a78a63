#pragma once

#include "clock_time.h"
#include "sample_block.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <span>
#include <vector>

// The recovery file of a recording: a header, then records appended while the recording runs. Every part carries a
// CRC-32, so a reader keeps what was written whole, passes over what was damaged and finds the next good record
// behind it.
//
// All numbers are little-endian.
//   header (32 bytes): magic "DLRECOV\n", version (u32), the run's start-up clock time (hour, minute, second,
//     hundredths: u16 each), the same moment as milliseconds since 1970 UTC (i64), CRC of the 28 bytes before it.
//   record: kind (u32), first sample number (u32), sample count (u32), wall-clock time it was written (i64, ms since
//     1970 UTC), count pairs of (device time, distance) as i32, CRC of everything before it in the record.
//   A samples record holds samples first..first+count-1, which continue the samples before it. A gap record has no
//   samples: the device was lost before sample `first`. A saved record has no samples either: samples 1..first were
//   saved to a file at the time it was written (version 2 on).
namespace RecoveryFormat {
inline constexpr quint32 version = 2;
// The oldest version this program reads: version 1 files differ only in having no saved records.
inline constexpr quint32 oldestReadVersion = 1;
inline constexpr qsizetype headerSize = 32;
// Keeps a record, and what a reader must hold of it before its CRC can be checked, to half a mebibyte.
inline constexpr qint32 maxSamplesPerRecord = 65536;
// The largest file a recording of the full store can leave: a record for every sample, and as many gap and saved
// records again. A file larger than this was not written by this program.
qint64 maxFileSize();
} // namespace RecoveryFormat

struct RecoveryHeader {
    // The export's start line.
    ClockTime runStart;
    // The run's start-up with its date, for telling the user which run this was.
    qint64 runStartedAtMs = 0;
};

QByteArray encodeRecoveryHeader(const RecoveryHeader &header);
// Samples firstNumber.. of a recording, written at writtenAtMs.
QByteArray encodeRecoverySamples(qint32 firstNumber, std::span<const qint32> times, std::span<const qint32> distances,
                                 qint64 writtenAtMs);
// The device was lost before sample nextNumber.
QByteArray encodeRecoveryGap(qint32 nextNumber, qint64 writtenAtMs);
// Samples 1..lastNumber were saved to a file at savedAtMs.
QByteArray encodeRecoverySaved(qint32 lastNumber, qint64 savedAtMs);

struct RecoveredRecording {
    enum class Status {
        Read,           // the samples are those of the whole records found, header or no header
        NotRecovery,    // neither an intact header nor a single whole record of this program's recovery files
        UnknownVersion, // a recovery file of a later format version, which this reader does not know
    };
    Status status = Status::NotRecovery;
    quint32 version = 0;
    RecoveryHeader header;
    // The header failed its check or holds a time no clock shows: its times are zero, as good as unknown.
    bool headerDamaged = false;
    // The samples of the whole records, in order. Samples lost to damage leave no hole: the ones after them follow on.
    std::shared_ptr<const SampleBlock> samples;
    // The numbers (as in `samples`) of the samples that follow a loss of the device.
    std::vector<qint32> gapsBefore;
    // When the last samples were written; 0 when there are none.
    qint64 lastWrittenAtMs = 0;
    // The number the recording gave its last sample read, counting the lost ones.
    qint32 lastNumber = 0;
    // The last saved record: samples 1..savedUpTo (as the recording numbered them) were saved at savedAtMs.
    qint32 savedUpTo = 0;
    qint64 savedAtMs = 0;
    // Samples whose records were damaged, as far as the numbering of the good records around them tells.
    qint32 lostSamples = 0;
    // Bytes between or after the whole records: damage, or a last record cut short (tornBytes of them at the end).
    qsizetype damagedBytes = 0;
    qsizetype tornBytes = 0;

    qint32 sampleCount() const { return samples ? samples->published() : 0; }
    std::span<const qint32> times() const {
        return samples ? samples->times(1, sampleCount()) : std::span<const qint32>();
    }
    std::span<const qint32> distances() const {
        return samples ? samples->distances(1, sampleCount()) : std::span<const qint32>();
    }
    SampleSnapshot snapshot() const { return {samples, sampleCount()}; }
    // Damage anywhere but in a last record cut short, which a crash or a power cut may leave in any file.
    bool damaged() const { return headerDamaged || lostSamples > 0 || damagedBytes > tornBytes; }
    bool allSaved() const { return lastNumber > 0 && savedUpTo >= lastNumber; }
};

// Trusts nothing in the data: every length and count is checked against what is there and against the store's
// capacity before it is used, and the search for good records behind damage costs at most a few passes over the data.
RecoveredRecording readRecovery(QByteArrayView data);

// Reads the recovery file at path, which must be a regular file no larger than any recovery file can be; a file that
// cannot be read gives the reason in `error` and a recording that is not Read.
RecoveredRecording readRecoveryFile(const QString &path, QString &error);
