#pragma once

#include "measurement_parser.h"

#include <QByteArray>
#include <QString>

// Gives the bytes to a measurement parser in pieces of pieceSize, carrying the unfinished line in front of the next
// piece as the file reader does. Returns the refusal's message, empty when the bytes were taken.
inline QString parseInPieces(const QByteArray &bytes, qsizetype pieceSize, SampleBlock &block) {
    MeasurementParser parser(block);
    QByteArray carried;
    for (qsizetype at = 0; at < bytes.size() && !parser.refusal(); at += pieceSize) {
        carried += bytes.mid(at, pieceSize);
        const char *rest = parser.feed(carried.constData(), carried.constData() + carried.size());
        carried.remove(0, rest - carried.constData());
    }
    parser.finish(carried.constData(), carried.constData() + carried.size());
    return parser.refusal() ? parser.refusal()->message : QString();
}
