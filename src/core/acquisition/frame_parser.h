#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

// What one chunk of device text yields: where the markers stand (counted from 1, 0 when missing), the distance and
// device-time texts cut out between them, and those texts read as numbers.
struct FrameFields {
    qint32 POCZ = 0;  // first "YY"
    qint32 POCZ1 = 0; // first "T"
    qint32 POCZ2 = 0; // first "E"
    QByteArray PERIOD;
    QByteArray TIME1;
    qint32 CZAS = 0;      // device time, ms
    qint32 ODLEGLOSC = 0; // distance
};

// A sample is kept only when its device time in milliseconds and its distance lie strictly above these.
constexpr qint32 acceptedTimeAbove = 110;
constexpr qint32 acceptedDistanceAbove = 5;

// Parses the first device frame ("YY" distance "T" milliseconds "E") of a chunk into `fields` and returns whether it
// is a sample worth keeping: a "YY" is present, and the device time and the distance lie above the bounds above. The
// rest of the chunk is ignored; the markers are each searched from the chunk's start, so a chunk that begins with the
// tail of a frame yields nothing.
bool ParseDeviceFrame(QByteArrayView chunk, FrameFields &fields);
