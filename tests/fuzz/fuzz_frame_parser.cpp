// Runs the frame parser on arbitrary bytes; the sanitizers catch memory faults, the checks below wrong cuts.
#include "frame_parser.h"

#include <cstdlib>

// The checks run for refused chunks too, so the parser must leave its fields within bounds
// whatever it returns.
extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size) {
    const QByteArrayView chunk(reinterpret_cast<const char *>(data), qsizetype(size));
    FrameFields fields;
    const bool accepted = ParseDeviceFrame(chunk, fields);

    // The chunk's size itself is allowed, one past the last byte.
    const auto inChunk = [&](qint32 position) { return position >= 0 && position <= chunk.size(); };
    if (!inChunk(fields.POCZ) || !inChunk(fields.POCZ1) || !inChunk(fields.POCZ2))
        std::abort();
    if (fields.PERIOD.size() > chunk.size() || fields.TIME1.size() > chunk.size())
        std::abort();
    if (!fields.PERIOD.isEmpty() && !chunk.contains(fields.PERIOD))
        std::abort();
    if (!fields.TIME1.isEmpty() && !chunk.contains(fields.TIME1))
        std::abort();
    // Acceptance must agree with the fields both ways: with POCZ above 0, CZAS 111 and ODLEGLOSC 6
    // are the smallest values taken.
    if (accepted != (fields.POCZ > 0 && fields.CZAS > 110 && fields.ODLEGLOSC > 5))
        std::abort();
    return 0;
}
