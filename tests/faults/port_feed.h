#pragma once

#include "pty_device.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QSerialPort>
#include <QTimer>

// Sends `data` as the device while the event loop runs, until the port holds all of it unread: with the polling
// timer off, the next tick then reads it as one chunk. False when that does not happen within the time given.
inline bool deliverUnread(PtyDevice &device, const QSerialPort &port, const QByteArray &data, int timeoutMs = 30000) {
    const QDeadlineTimer deadline(timeoutMs);
    qsizetype sent = 0;
    while (!deadline.hasExpired()) {
        sent += device.write(data.sliced(sent));
        if (sent == data.size() && port.bytesAvailable() == data.size())
            return true;
        QEventLoop wait;
        QTimer::singleShot(1, &wait, &QEventLoop::quit);
        wait.exec();
    }
    return false;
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
