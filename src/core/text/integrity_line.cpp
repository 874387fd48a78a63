/*
 * Puts the integrity figures of a recording into one line. Counts go through counted, which picks
 * singular or plural, and gaps get a bracket with their details. The order of the parts is fixed,
 * and figures of zero are written too, so lines can be compared place by place.
 */
#include "integrity_line.h"

#include "figure_text.h"

#include <QStringBuilder>

namespace {

// A count with its noun, in the singular for one.
QString counted(qint64 count, QLatin1StringView one, QLatin1StringView many) {
    return groupedNumber(count) % QLatin1Char(' ') % (count == 1 ? one : many);
}

// A gap of a fast device lasts milliseconds, which hundredths of a second would round away.
QString durationText(qint64 milliseconds) {
    if (milliseconds < 1000)
        return QString::number(milliseconds) % QStringLiteral(" ms");
    const double seconds = double(milliseconds) / 1000.0;
    // So 510 ms stays "510 ms", 1,250 ms becomes "1.25 s" and 75,000 ms becomes "1:15". With a
    // step of one second, a gap of a day or more keeps its minutes and seconds.
    return elapsedText(seconds, timeFormatFor(seconds, 1), seconds < 60 ? 2 : 0);
}

QString gapsText(const IntegrityFigures &f) {
    const QString gaps = counted(f.gaps, QLatin1StringView("gap"), QLatin1StringView("gaps"));
    // Without gaps there is no longest one to tell of, so the bracket is left out.
    if (f.gaps == 0)
        return gaps;
    return gaps % QStringLiteral(" (") %
           counted(f.framesMissed, QLatin1StringView("frame missed"), QLatin1StringView("frames missed")) %
           QStringLiteral(", longest ") % durationText(f.longestGapMs) % QLatin1Char(')');
}

} // namespace

QString integrityLine(const IntegrityFigures &f) {
    const QString separator = QStringLiteral(" \u00b7 ");
    // An en dash stands in when no rate is known, which differs from a rate of 0.0.
    const QString rate = f.framesPerSecond ? QString::number(*f.framesPerSecond, 'f', 1) : QStringLiteral("\u2013");
    return counted(f.samples, QLatin1StringView("sample"), QLatin1StringView("samples")) % separator % rate %
           QStringLiteral(" frames/s") % separator % gapsText(f) % separator %
           counted(f.restarts, QLatin1StringView("restart"), QLatin1StringView("restarts")) % separator %
           counted(f.deviceLosses, QLatin1StringView("device loss"), QLatin1StringView("device losses")) % separator %
           counted(f.rejectedReads, QLatin1StringView("rejected read"), QLatin1StringView("rejected reads"));
}
