#pragma once

#include "clock_time.h"
#include "job_progress.h"
#include "sample_block.h"

#include <QString>
#include <QtGlobal>

#include <memory>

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
// With progress given, the rows read are reported there after each piece, with the rows the whole file holds as its
// total, estimated from the part read so far; a stop requested there ends the reading as a cancellation, and one asked
// for before the reading ends is honoured even when the file was read to its end.
MeasurementReadResult readMeasurementFile(const QString &path, JobProgress *progress = nullptr,
                                          qint32 capacity = SampleBlock::storeCapacity);
