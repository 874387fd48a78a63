// What the polling costs when nothing waits, and how much a port holds for a reader that stops reading.

#include "pty_device.h"
#include "tserialport.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

constexpr int Calls = 1'000'000;

template <typename Call> double nanosecondsPerCall(Call call) {
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < Calls; ++i)
        call();
    return double(timer.nsecsElapsed()) / Calls;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    PtyDevice device;
    TSerialPort port;
    port.Device = device.path();
    port.Open();

    int found = 0;
    const double poll = nanosecondsPerCall([&] { found += port.DataAvailable() ? 1 : 0; });
    qsizetype read = 0;
    const double pollAndRead = nanosecondsPerCall([&] {
        if (!port.DataAvailable())
            read += port.ReadData().size();
    });
    std::printf("calls=%d\npoll_ns_per_call=%.1f\npoll_and_read_ns_per_call=%.1f\n", Calls, poll, pollAndRead);
    std::printf("bytes_found_while_idle=%lld\n", static_cast<long long>(found + read));

    // The device keeps sending while nobody reads: the port's own buffer must stop at its limit and the rest wait
    // in the system's queue, which then pushes back on the device.
    const QByteArray block(64 * 1024, 'Y');
    qint64 accepted = 0;
    qint64 buffered = 0;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 1500) {
        accepted += device.write(block);
        QCoreApplication::processEvents();
        buffered = qMax(buffered, port.bytesWaiting());
    }
    std::printf("unread_accepted_bytes=%lld\nunread_buffered_max_bytes=%lld\n"
                "read_buffer_limit_bytes=%lld\n",
                static_cast<long long>(accepted), static_cast<long long>(buffered),
                static_cast<long long>(TSerialPort::ReadBufferBytes));
    return 0;
}
