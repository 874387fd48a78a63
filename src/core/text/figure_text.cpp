/*
 * Writes counts and spans of time as text. For times, timeFormatFor first picks a format from the
 * largest value to be shown, and elapsedText then writes the values in it, so that a set of
 * figures can share one format. The formats differ only in how the same whole seconds are divided
 * up.
 */
#include "figure_text.h"

#include <QLocale>
#include <QStringBuilder>

#include <algorithm>
#include <cmath>

namespace {

constexpr qint64 minute = 60;
constexpr qint64 hour = 60 * minute;
constexpr qint64 day = 24 * hour;

QString twoDigits(qint64 value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

QString groupedNumber(qint64 value) {
    // A fixed locale, so that the grouping does not follow the system's settings.
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    return english.toString(value);
}

// Compares the value as signed: a negative span has to be passed as its magnitude, or it comes out
// as Seconds.
TimeFormat timeFormatFor(double largestSeconds, double stepSeconds) {
    if (largestSeconds < double(minute))
        return TimeFormat::Seconds;
    if (largestSeconds < double(hour))
        return TimeFormat::Minutes;
    if (largestSeconds < double(day))
        return TimeFormat::Hours;
    // The step matters only from one day on.
    return stepSeconds >= double(hour) ? TimeFormat::DaysHours : TimeFormat::Days;
}

QString elapsedText(double seconds, TimeFormat format, int decimals) {
    decimals = std::clamp(decimals, 0, 3);
    qint64 scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    // Whole units of the last place, so that rounding carries into the seconds, minutes and hours.
    const qint64 units = std::llround(std::abs(seconds) * double(scale));
    // For example 59.96 with one decimal gives 600 units, so whole is 60 and Minutes writes
    // "1:00.0", not "0:60.0".
    const qint64 whole = units / scale;
    // A negative time that rounds to zero gets no sign: -0.0004 with three decimals has 0 units.
    const QString sign = seconds < 0 && units != 0 ? QStringLiteral("-") : QString();
    const QString fraction =
        decimals > 0 ? QLatin1Char('.') % QStringLiteral("%1").arg(units % scale, decimals, 10, QLatin1Char('0'))
                     : QString();
    const QString minutesSeconds = twoDigits(whole % hour / minute) % QLatin1Char(':') % twoDigits(whole % minute);
    switch (format) {
    case TimeFormat::Seconds:
        return sign % QString::number(whole) % fraction % QStringLiteral(" s");
    case TimeFormat::Minutes:
        return sign % QString::number(whole / minute) % QLatin1Char(':') % twoDigits(whole % minute) % fraction;
    case TimeFormat::Hours:
        return sign % QString::number(whole / hour) % QLatin1Char(':') % minutesSeconds % fraction;
    case TimeFormat::Days:
        return sign % QString::number(whole / day) % QStringLiteral(" d ") % QString::number(whole % day / hour) %
               QLatin1Char(':') % minutesSeconds % fraction;
    case TimeFormat::DaysHours:
        // The minutes and seconds are cut off, not rounded: 4:59:00 past a day is still "4 h".
        return sign % QString::number(whole / day) % QStringLiteral(" d ") % QString::number(whole % day / hour) %
               QStringLiteral(" h");
    }
    return {};
}
