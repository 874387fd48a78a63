#pragma once

#include "clock_time.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <span>
#include <vector>

// The recovery file of a recording: a header, then records appended while the recording runs. Every part carries a
// CRC-32, so a reader keeps what was written whole and cuts a torn or damaged tail at the last good record.
//
// All numbers are little-endian.
//   header (32 bytes): magic "DLRECOV\n", version (u32), the run's start-up clock time (hour, minute, second,
//     hundredths: u16 each), the same moment as milliseconds since 1970 UTC (i64), CRC of the 28 bytes before it.
//   record: kind (u32), first sample number (u32), sample count (u32), wall-clock time it was written (i64, ms since
//     1970 UTC), count pairs of (device time, distance) as i32, CRC of everything before it in the record.
//   A samples record holds samples first..first+count-1, which continue the samples before it without a gap in the
//   numbering. A gap record has no samples: the device was lost before sample `first`.
namespace RecoveryFormat {
inline constexpr quint32 version = 1;
inline constexpr qsizetype headerSize = 32;
// Keeps a record, and what a reader must hold of it before its CRC can be checked, to half a mebibyte.
inline constexpr qint32 maxSamplesPerRecord = 65536;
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

struct RecoveredRecording {
    enum class Status {
        Read,           // the header was good; the samples are those of the whole records that follow it
        NotRecovery,    // no intact header of this program's recovery files
        UnknownVersion, // a recovery file of another format version, which this reader does not know
    };
    Status status = Status::NotRecovery;
    quint32 version = 0;
    RecoveryHeader header;
    std::vector<qint32> times;
    std::vector<qint32> distances;
    // The numbers of the samples that follow a loss of the device.
    std::vector<qint32> gapsBefore;
    // When the last samples were written; 0 when there are none.
    qint64 lastWrittenAtMs = 0;
    // Bytes after the last whole record: a tail torn by a crash, or damage.
    qsizetype droppedBytes = 0;

    qint32 sampleCount() const { return qint32(times.size()); }
};

// Trusts nothing in the data: every length and count is checked against what is there and against the store's
// capacity before it is used.
RecoveredRecording readRecovery(QByteArrayView data);
