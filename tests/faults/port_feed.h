#pragma once

#include "pty_device.h"
#include "tserialport.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>

// Sends `data` as the device until the port holds all of it unread, as it does while nothing polls it (the recording
// stopped). False when that does not happen within the time given.
inline bool deliverUnread(PtyDevice &device, const TSerialPort &port, const QByteArray &data,
                             int timeoutMs = 30000) {
    const QDeadlineTimer deadline(timeoutMs);
    qsizetype sent = 0;
    while (!deadline.hasExpired()) {
        sent += device.write(data.sliced(sent));
        if (sent == data.size() && port.bytesWaiting() == data.size())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// Sends `data` the way a serial line at `baud` delivers it, one byte every ten bit times (87 us at 115200), while the
// event loop runs: the program's reads end wherever they fall, inside frames too. Returns once the last byte has left,
// with how many bytes the line took.
template <typename Line> qint64 sendPaced(Line &device, const QByteArray &data, int baud = 115200) {
    using Clock = std::chrono::steady_clock;
    std::atomic<bool> done = false;
    qint64 sent = 0;
    std::thread line([&] {
        const auto byteTime = std::chrono::nanoseconds(10'000'000'000LL / baud);
        const auto start = Clock::now();
        for (qsizetype next = 0; next < data.size();) {
            std::this_thread::sleep_until(start + byteTime * (next + 1));
            const qsizetype arrived = std::min<qsizetype>(data.size(), (Clock::now() - start) / byteTime);
            if (arrived <= next)
                continue;
            const qint64 taken = device.write(data.sliced(next, arrived - next));
            sent += taken;
            if (taken < arrived - next)
                break;
            next = arrived;
        }
        done = true;
    });
    // A plain event loop, not a test wait: those sleep between passes and would let the bytes pile up.
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done)
            loop.quit();
    });
    check.start(1);
    loop.exec();
    line.join();
    return sent;
}

inline QByteArray deviceFrame(int distance, int milliseconds) {
    return "YY" + QByteArray::number(distance) + 'T' + QByteArray::number(milliseconds) + 'E';
}

// Line noise that can never be read as a frame: every byte value except the three marker letters.
inline QByteArray lineNoise(qsizetype size, quint32 seed) {
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &byte : bytes) {
        do
            byte = char(random.bounded(256));
        while (byte == 'Y' || byte == 'T' || byte == 'E');
    }
    return bytes;
}

// Any bytes at all, markers included.
inline QByteArray anyBytes(qsizetype size, quint32 seed) {
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = char(random.bounded(256));
    return bytes;
}

// Frames back to back, numbered from `first`, as a device that was not read for a long time leaves them.
inline QByteArray frameRun(int count, int first = 0) {
    QByteArray frames;
    for (int i = first; i < first + count; ++i)
        frames += deviceFrame(100 + i % 900, 1000 + i);
    return frames;
}
