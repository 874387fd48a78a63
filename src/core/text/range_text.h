#pragma once

#include "marked_sample.h"
#include "range_statistics.h"

#include <QString>

#include <optional>

// What the chart window tells of a stretch of a recording, as text: the statistics of a range, and the samples the
// cursors name with what lies between them.

// Which samples the statistics are of.
enum class RangeKind { InView, BetweenCursors };

// One line, for example "In view: 200,003 samples · min 6 (sample 12) · max 987,654 (sample 99) · peak to peak
// 987,648 · mean 5,049.52 · std dev 146.21 · slope 0.03 /s"; a range without samples says so.
QString statisticsLine(RangeKind kind, const std::optional<RangeStatistics> &statistics);

// One line of the cursors, for example "A: sample 12, 0:00:00.120, distance 6 · B: sample 99, 0:00:00.990, distance
// 8 · Δ: 87 samples, 0.870 s, distance +2, 2.30 /s"; without cursors, how to set them.
QString cursorLine(const std::optional<MarkedSample> &a, const std::optional<MarkedSample> &b);

// The statistics and the cursors' figures, one to a line as name, tab, value, for a spreadsheet or a note: numbers
// without grouping and with every digit that tells them apart.
QString rangeFigures(RangeKind kind, const std::optional<RangeStatistics> &statistics,
                     const std::optional<MarkedSample> &a, const std::optional<MarkedSample> &b);
