#include "frame_parser.h"

#include "device_number.h"

namespace {

// The characters at 1-based positions first..last, empty when last < first.
QByteArray cut(QByteArrayView chunk, qint32 first, qint32 last) {
    if (last < first)
        return {};
    return chunk.sliced(first - 1, last - first + 1).toByteArray();
}

qint32 position(QByteArrayView chunk, QByteArrayView marker) {
    return qint32(chunk.indexOf(marker) + 1);
}

} // namespace

bool ParseDeviceFrame(QByteArrayView chunk, FrameFields &fields) {
    fields.POCZ = position(chunk, "YY");
    fields.POCZ1 = position(chunk, "T");
    fields.POCZ2 = position(chunk, "E");
    fields.PERIOD = cut(chunk, fields.POCZ + 2, fields.POCZ1 - 1);
    fields.TIME1 = cut(chunk, fields.POCZ1 + 1, fields.POCZ2 - 1);
    fields.ODLEGLOSC = readDeviceNumber(fields.PERIOD);
    fields.CZAS = readDeviceNumber(fields.TIME1);
    // Without "YY" the chunk starts inside a frame whose head came with the previous read: the cut distance has lost
    // its first digits, so whatever it reads as is not what the device measured.
    return fields.POCZ > 0 && fields.CZAS > acceptedTimeAbove && fields.ODLEGLOSC > acceptedDistanceAbove;
}
