#pragma once

#include "clock_time.h"
#include "export_error.h"
#include "readout.h"

#include <QString>

#include <atomic>
#include <functional>
#include <span>

// What the thread writing a measurement file shares with a thread watching it: how many rows have reached the file
// so far, and a request to stop. The writer reports and looks for the request after every block it hands to the file
// and once more before the file takes the target's place, so a stop waits for at most one block's write, or the final
// flush to the disk.
class ExportProgress {
public:
    qint64 rowsWritten() const { return m_rowsWritten.load(std::memory_order_relaxed); }
    void setRowsWritten(qint64 rows) { m_rowsWritten.store(rows, std::memory_order_relaxed); }
    void cancel() { m_cancelled.store(true, std::memory_order_relaxed); }
    bool cancelled() const { return m_cancelled.load(std::memory_order_relaxed); }

private:
    std::atomic<qint64> m_rowsWritten{0};
    std::atomic<bool> m_cancelled{false};
};

// Writes the measurement file: the start and end times (clock fields through L0), the header and one row per sample
// (times[k] and distances[k] are sample k + 1). The file replaces an existing one at path only once it is complete; on
// failure an existing file is left as it was and nothing else remains in its folder. An existing file that may be
// written but not replaced (in a folder that refuses new files; on Windows, held open by a reader that does not share
// deleting) is written in place instead, and holds what was written before a failure or a stop.
//
// With progress given, the rows written are reported there, and a stop requested there ends the writing as a
// cancellation: the target stays as it was and the unfinished file is removed.
ExportResult writeMeasurementFile(const QString &path, const ClockTime &start, const ClockTime &end,
                                  std::span<const qint32> times, std::span<const qint32> distances,
                                  ExportProgress *progress = nullptr);

// Lets a test hold a save part way: the hook runs on the writing thread after each block is handed to the file, before
// the writer looks for a stop request. Set it only while no file is being written; an empty function removes it.
void setExportBlockHookForTesting(std::function<void()> hook);
