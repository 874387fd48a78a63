#pragma once

#include "clock_time.h"
#include "export_error.h"
#include "job_progress.h"
#include "readout.h"

#include <QString>

#include <span>

// Writes the measurement file: the start and end times (clock fields through L0), the header and one row per sample
// (times[k] and distances[k] are sample k + 1). The file replaces an existing one at path only once it is complete; on
// failure an existing file is left as it was and nothing else remains in its folder. An existing file that may be
// written but not replaced (in a folder that refuses new files; on Windows, held open by a reader that does not share
// deleting) can only be written in place: the progress is asked first (JobQuestion::WriteInPlace), a no ends the
// writing as a cancellation with the file untouched, and a failure or a stop after the yes leaves the file with what
// was written (targetChanged).
//
// With progress given, the rows written are reported there after every block handed to the file, and a stop
// requested there ends the writing as a cancellation: the target stays as it was and the unfinished file is removed.
ExportResult writeMeasurementFile(const QString &path, const ClockTime &start, const ClockTime &end,
                                  std::span<const qint32> times, std::span<const qint32> distances,
                                  JobProgress *progress = nullptr);
