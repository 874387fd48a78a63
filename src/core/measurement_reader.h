#pragma once

#include "clock_time.h"
#include "recording_state.h"
#include "sample_block.h"

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <functional>
#include <memory>

// What the thread reading a measurement file shares with a thread watching it: how far the reading has come, and a
// request to stop. The reader reports and looks for the request after every piece it reads: at most a mebibyte, and
// less from a medium so slow that a piece takes longer than a few hundredths of a second.
class MeasurementReadProgress {
public:
    // The file's size once it is open, 0 before.
    qint64 fileSize() const { return m_fileSize.load(std::memory_order_relaxed); }
    qint64 bytesRead() const { return m_bytesRead.load(std::memory_order_relaxed); }
    qint64 rowsRead() const { return m_rowsRead.load(std::memory_order_relaxed); }
    // How many rows the whole file holds, estimated from the part read so far; 0 until rows were read.
    qint64 expectedRows() const;

    void cancel() { m_cancelled.store(true, std::memory_order_relaxed); }
    bool cancelled() const { return m_cancelled.load(std::memory_order_relaxed); }

    // The reader's side.
    void setFileSize(qint64 bytes) { m_fileSize.store(bytes, std::memory_order_relaxed); }
    void setRead(qint64 bytes, qint64 rows) {
        m_bytesRead.store(bytes, std::memory_order_relaxed);
        m_rowsRead.store(rows, std::memory_order_relaxed);
    }

private:
    std::atomic<qint64> m_fileSize{0};
    std::atomic<qint64> m_bytesRead{0};
    std::atomic<qint64> m_rowsRead{0};
    std::atomic<bool> m_cancelled{false};
};

// What reading a measurement file ended with.
struct MeasurementReadResult {
    enum class Outcome {
        Read,      // every row of the file is in samples
        Refused,   // the file could not be read, or is no measurement file the program can hold: message says why
        Cancelled, // a stop was asked for while the file was read
    };
    Outcome outcome = Outcome::Refused;
    // Read: a new block whose samples 1..rows are the file's rows in order, published. Whoever takes it becomes its
    // writer. Empty otherwise.
    std::shared_ptr<SampleBlock> samples;
    qint32 rows = 0;
    // The file's start and end lines.
    ClockTime start;
    ClockTime end;
    // Refused: the line the message names, counted from 1, or 0 when it is about the file as a whole, and the message
    // for the user, complete ("Line 1503: expected a number after the first semicolon", "The file does not exist").
    qint64 line = 0;
    QString message;

    bool ok() const { return outcome == Outcome::Read; }
};

// The largest file taken for a block of capacity rows: the longest export that fits, with room for the blanks a
// spreadsheet may add. Anything larger is refused before it is read.
qint64 maxMeasurementFileSize(qint32 capacity);

// Reads the measurement file at path into a new block of the given capacity, a piece of at most a mebibyte at a time,
// so that the whole file is never in memory at once. Only a regular file is read (no folder, device or pipe), and only
// up to maxMeasurementFileSize(capacity). The rows of the file must run 1..n with n at most capacity; anything the
// export would not have written, beyond what a spreadsheet's saving adds (see MeasurementParser), is refused at the
// first line that shows it.
//
// With progress given, the bytes and rows read are reported there, and a stop requested there ends the reading as a
// cancellation; a stop asked for before the reading ends is honoured even when the file was read to its end.
MeasurementReadResult readMeasurementFile(const QString &path, MeasurementReadProgress *progress = nullptr,
                                          qint32 capacity = RecordingState::capacity);

// Lets a test hold a reading part way: the hook runs on the reading thread after each piece is read and reported,
// before the reader looks for a stop request. Set it only while no file is being read; an empty function removes it.
void setMeasurementReadHookForTesting(std::function<void()> hook);
