// Frame parser throughput on a typical frame and on a large chunk. Prints numbers; never fails.
#include "frame_parser.h"

#include <QElapsedTimer>

#include <cstdio>

namespace {

void measure(const char *name, const QByteArray &chunk, int rounds) {
    FrameFields fields;
    int accepted = 0;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < rounds; ++i)
        accepted += ParseDeviceFrame(chunk, fields) ? 1 : 0;
    const double ns = double(clock.nsecsElapsed()) / rounds;
    std::printf("chunk=%s bytes=%lld ns_per_parse=%.1f parses_per_s=%.0f mib_per_s=%.1f accepted=%d\n", name,
                static_cast<long long>(chunk.size()), ns, 1e9 / ns, double(chunk.size()) / ns * 1e9 / 1048576.0,
                accepted == rounds);
}

} // namespace

int main() {
    const QByteArray frame = "YY1234T12345678E";
    measure("frame16", frame, 5'000'000);

    // A device that floods the line between two slow ticks: 4 KiB of frames, the first one counts.
    QByteArray flood;
    for (int ms = 1000; flood.size() < 4096; ++ms)
        flood.append("YY")
            .append(QByteArray::number(100 + ms % 900))
            .append('T')
            .append(QByteArray::number(ms))
            .append("E\r\n");
    flood.truncate(4096);
    measure("flood4k", flood, 1'000'000);

    // The worst 4 KiB: no marker at all, so every search runs to the end.
    measure("nomarker4k", QByteArray(4096, '7'), 1'000'000);
    return 0;
}
