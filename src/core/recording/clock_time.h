#pragma once

#include <QTime>
#include <QtGlobal>

// A local wall-clock time as the export file writes it: hundredths are milliseconds / 10, truncated.
struct ClockTime {
    quint16 hour = 0;
    quint16 minute = 0;
    quint16 second = 0;
    quint16 hundredths = 0;

    static ClockTime fromTime(const QTime &time) {
        return {quint16(time.hour()), quint16(time.minute()), quint16(time.second()), quint16(time.msec() / 10)};
    }
    static ClockTime now() { return fromTime(QTime::currentTime()); }
};
