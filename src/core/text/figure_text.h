#pragma once

#include <QString>
#include <QtGlobal>

// How the chart window writes its figures: counts, and spans of time.

// A whole number with its thousands grouped, as the program's English texts write it: "12,345".
QString groupedNumber(qint64 value);

// How a span of time is written: in seconds ("12.5 s"), minutes ("2:05.5"), hours ("1:02:05.5"; hours count on past
// a day), days with the time of day ("3 d 4:05:00"), or days and whole hours ("3 d 4 h").
enum class TimeFormat { Seconds, Minutes, Hours, Days, DaysHours };

// The format for times up to `largestSeconds` that differ by steps of `stepSeconds`: seconds below a minute, then
// m:ss, then h:mm:ss, then days, with whole hours when the steps are hours or more.
TimeFormat timeFormatFor(double largestSeconds, double stepSeconds);

// `seconds` rounded to `decimals` places (0 to 3) in the given format; a negative time gets a minus sign.
QString elapsedText(double seconds, TimeFormat format, int decimals);
