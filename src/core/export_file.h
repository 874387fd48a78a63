#pragma once

#include "clock_time.h"
#include "export_error.h"
#include "readout.h"

#include <QString>

#include <span>

// Writes the measurement file: the start and end times (clock fields through L0), the header and one row per sample
// (times[k] and distances[k] are sample k + 1). The file replaces an existing one at path only once it is complete; on
// failure an existing file is left as it was and nothing else remains in its folder. An existing file that may be
// written but not replaced (in a folder that refuses new files; on Windows, held open by a reader that does not share
// deleting) is written in place instead, and holds what was written before a failure.
ExportResult writeMeasurementFile(const QString &path, const ClockTime &start, const ClockTime &end,
                                  std::span<const qint32> times, std::span<const qint32> distances);
