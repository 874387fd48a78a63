#pragma once

#include <QByteArrayView>

// The lines of a measurement file, spelled once for the writer that makes them and the reader that takes them back:
//
//   Start time:09:05:03:7
//   End time:10:15:42:58
//   LP       ;      czas w ms        ;      odleglosc
//   1; 12345;678
//
// the start and end times (clock fields through L0), the column header and a row per sample (its number from 1, the
// device time in milliseconds and the distance), every line ended by CR LF. The reader takes these bytes, and also the
// blanks and line ends a spreadsheet may change when it saves the file again.
namespace MeasurementLines {
inline constexpr QByteArrayView startLabel("Start time:");
inline constexpr QByteArrayView endLabel("End time:");
inline constexpr QByteArrayView header("LP       ;      czas w ms        ;      odleglosc");
// Between the fields of the header and of a row.
inline constexpr char separator = ';';
// What the writer puts between a row's number and its time: "N; T;D" has a blank there and none before the distance.
inline constexpr QByteArrayView afterRowNumber("; ");
inline constexpr QByteArrayView lineEnd("\r\n");
} // namespace MeasurementLines
