#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <memory>

class QSerialPort;

// Opening and closing a port wait on its driver, and some drivers never answer: Wine's, for a serial device node
// with no hardware behind it (it waits for a received character inside the call that should only start waiting for
// one), or a Windows driver that hangs. These run those calls on a thread of their own and wait for them a bounded
// time; a call that runs out of time is left to end by itself, whenever it does. Until then its port is busy: it is
// not tried again, so a port that never answers holds one thread, not one for every try.

// Runs `open` on a thread of its own and hands the port it opened, or nullptr, to the calling thread. nullptr at once
// while `path` is busy, and after `bound` when `open` has not ended; the port it opens later is closed again there.
std::unique_ptr<QSerialPort> openWithinBound(const QString &path, std::function<std::unique_ptr<QSerialPort>()> open,
                                             std::chrono::milliseconds bound);

// Runs `close` for `port`, which has no parent, on a thread of its own, deletes the port there, and waits for that at
// most `bound`.
void closeWithinBound(const QString &path, std::unique_ptr<QSerialPort> port, std::function<void(QSerialPort &)> close,
                      std::chrono::milliseconds bound);
