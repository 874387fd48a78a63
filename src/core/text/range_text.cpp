/*
 * Writes range statistics and cursor positions in two styles. statisticsLine and cursorLine make
 * one line for reading, with grouped and rounded numbers; rangeFigures makes tab-separated rows
 * with ungrouped numbers for other programs. A figure that has no value shows as a dash in the
 * lines but loses its whole row in the table. Both styles take their rate between the cursors from
 * the same function, so they differ only in rounding.
 */
#include "range_text.h"

#include "figure_text.h"

#include <QLocale>
#include <QStringBuilder>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

const QString separator = QStringLiteral(" \u00b7 ");
const QString noRate = QStringLiteral("\u2013");

// Two decimals from 1 on; below, three significant digits without trailing zeros, so that a slow slope still shows.
QString shownNumber(double value) {
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    const double magnitude = std::abs(value);
    if (magnitude >= 1)
        return english.toString(value, 'f', 2);
    if (magnitude == 0)
        return QStringLiteral("0");
    // Counts the zeros after the point and adds three digits: 0.01234 has a logarithm of about
    // -1.9, floored to -2, which gives 4 decimals and "0.0123". The cap of 12 lets still smaller
    // values run out to zero.
    const int decimals = std::min(12, 2 - int(std::floor(std::log10(magnitude))));
    QString text = english.toString(value, 'f', decimals);
    // Values below 1 get decimals here, so there is a point at which the stripping stops: 0.03
    // goes from "0.0300" to "0.03", and a value rounded to nothing from "0." to "0".
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    // A tiny negative value may have lost all its digits but kept its sign.
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

// The shortest text that reads back as the same double.
QString plainNumber(double value) {
    // The shortest form of a double takes at most 24 characters, so the buffer cannot run out.
    // to_chars writes no terminating null, hence the length taken from end.ptr.
    char digits[32];
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value);
    return QString::fromLatin1(digits, end.ptr - digits);
}

// groupedNumber already writes the minus sign; zero gets no sign.
QString signedNumber(qint64 value) {
    return value > 0 ? QLatin1Char('+') % groupedNumber(value) : groupedNumber(value);
}

// The hours are not split into days: 90,000,000 ms is "25:00:00.000".
QString deviceTimeText(qint32 deviceMs) {
    return elapsedText(deviceMs / 1000.0, TimeFormat::Hours, 3);
}

double seconds(qint64 milliseconds) {
    return double(milliseconds) / 1000.0;
}

// The format is picked by magnitude, since a negative span would otherwise count as less than a
// minute; elapsedText puts the sign back, so -90 becomes "-1:30.000".
QString spanText(double seconds) {
    return elapsedText(seconds, timeFormatFor(std::abs(seconds), 0.001), 3);
}

// Distance per second of elapsed device time from a to b; none where no time passes.
std::optional<double> rate(const MarkedSample &a, const MarkedSample &b) {
    // Two cursors on one sample, or on samples of equal elapsed time, would otherwise divide by
    // zero.
    if (b.elapsedMs == a.elapsedMs)
        return std::nullopt;
    // Swapping a and b turns both signs, so the rate stays the same. From distance 6 to 8 in 870
    // ms it is 2 / 0.87, shown as "2.30".
    return double(qint64(b.distance) - a.distance) / seconds(b.elapsedMs - a.elapsedMs);
}

QString cursorText(QLatin1Char name, const MarkedSample &m) {
    return name % QStringLiteral(": sample ") % groupedNumber(m.sample) % QStringLiteral(", ") %
           deviceTimeText(m.deviceMs) % QStringLiteral(", distance ") % groupedNumber(m.distance);
}

// Rows end in a newline themselves, so they can be joined with nothing between them.
QString figure(const QString &name, const QString &value) {
    return name % QLatin1Char('\t') % value % QLatin1Char('\n');
}

QString cursorFigures(QLatin1Char name, const MarkedSample &m) {
    const QString prefix = QStringLiteral("cursor ") % name;
    return figure(prefix % QStringLiteral(" sample"), QString::number(m.sample)) %
           figure(prefix % QStringLiteral(" device time"), deviceTimeText(m.deviceMs)) %
           figure(prefix % QStringLiteral(" distance"), QString::number(m.distance));
}

} // namespace

QString statisticsLine(RangeKind kind, const std::optional<RangeStatistics> &s) {
    const QString where = kind == RangeKind::InView ? QStringLiteral("In view") : QStringLiteral("From A to B");
    // Everything below reads through s, so an empty range has to leave here.
    if (!s)
        return where % QStringLiteral(": no samples");
    const QString count =
        groupedNumber(s->count) % (s->count == 1 ? QStringLiteral(" sample") : QStringLiteral(" samples"));
    return where % QStringLiteral(": ") % count % separator % QStringLiteral("min ") % groupedNumber(s->minimum) %
           QStringLiteral(" (sample ") % groupedNumber(s->minimumSample) % QStringLiteral(")") % separator %
           QStringLiteral("max ") % groupedNumber(s->maximum) % QStringLiteral(" (sample ") %
           groupedNumber(s->maximumSample) % QStringLiteral(")") % separator % QStringLiteral("peak to peak ") %
           groupedNumber(s->peakToPeak()) % separator % QStringLiteral("mean ") % shownNumber(s->mean) % separator %
           QStringLiteral("std dev ") % (s->standardDeviation ? shownNumber(*s->standardDeviation) : noRate) %
           separator % QStringLiteral("slope ") % (s->slopePerSecond ? shownNumber(*s->slopePerSecond) : noRate) %
           QStringLiteral(" /s");
}

QString cursorLine(const std::optional<MarkedSample> &a, const std::optional<MarkedSample> &b) {
    if (!a && !b)
        return QStringLiteral("Cursors: click the plot to set A, Shift+click to set B");
    if (!b)
        return cursorText(QLatin1Char('A'), *a);
    if (!a)
        return cursorText(QLatin1Char('B'), *b);
    const std::optional<double> perSecond = rate(*a, *b);
    // Differences are B minus A wherever the cursors stand, so a B placed before A gives negative
    // samples and time. The first operand is widened to 64 bits before the subtraction.
    return cursorText(QLatin1Char('A'), *a) % separator % cursorText(QLatin1Char('B'), *b) % separator %
           QStringLiteral("\u0394: ") % groupedNumber(qint64(b->sample) - a->sample) % QStringLiteral(" samples, ") %
           spanText(seconds(b->elapsedMs - a->elapsedMs)) % QStringLiteral(", distance ") %
           signedNumber(qint64(b->distance) - a->distance) % QStringLiteral(", ") %
           (perSecond ? shownNumber(*perSecond) : noRate) % QStringLiteral(" /s");
}

// Builds the table from independent parts: the range, its statistics, then the cursors that are
// set, and the differences only when both are.
QString rangeFigures(RangeKind kind, const std::optional<RangeStatistics> &s, const std::optional<MarkedSample> &a,
                     const std::optional<MarkedSample> &b) {
    QString text = figure(QStringLiteral("range"),
                          kind == RangeKind::InView ? QStringLiteral("in view") : QStringLiteral("from A to B"));
    if (s) {
        text += figure(QStringLiteral("samples"), QString::number(s->count)) %
                figure(QStringLiteral("first sample"), QString::number(s->first)) %
                figure(QStringLiteral("last sample"), QString::number(s->last)) %
                figure(QStringLiteral("minimum"), QString::number(s->minimum)) %
                figure(QStringLiteral("minimum at sample"), QString::number(s->minimumSample)) %
                figure(QStringLiteral("maximum"), QString::number(s->maximum)) %
                figure(QStringLiteral("maximum at sample"), QString::number(s->maximumSample)) %
                figure(QStringLiteral("peak to peak"), QString::number(s->peakToPeak())) %
                figure(QStringLiteral("mean"), plainNumber(s->mean));
        // The deviation and the slope may be missing even when there are samples; their rows are
        // then left out, so a reader should look rows up by name rather than by position.
        if (s->standardDeviation)
            text += figure(QStringLiteral("standard deviation"), plainNumber(*s->standardDeviation));
        if (s->slopePerSecond)
            text += figure(QStringLiteral("slope per second"), plainNumber(*s->slopePerSecond));
    } else {
        // The samples row is present either way, so an empty range can be told by its 0.
        text += figure(QStringLiteral("samples"), QStringLiteral("0"));
    }
    if (a)
        text += cursorFigures(QLatin1Char('A'), *a);
    if (b)
        text += cursorFigures(QLatin1Char('B'), *b);
    if (a && b) {
        // The time comes from elapsedMs, not from the deviceMs values in the cursor rows.
        text +=
            figure(QStringLiteral("\u0394 samples"), QString::number(qint64(b->sample) - a->sample)) %
            figure(QStringLiteral("\u0394 device time in seconds"), plainNumber(seconds(b->elapsedMs - a->elapsedMs))) %
            figure(QStringLiteral("\u0394 distance"), QString::number(qint64(b->distance) - a->distance));
        // Left out when no time passes between the cursors, where cursorLine shows a dash.
        if (const std::optional<double> perSecond = rate(*a, *b))
            text += figure(QStringLiteral("\u0394 distance per second"), plainNumber(*perSecond));
    }
    return text;
}
