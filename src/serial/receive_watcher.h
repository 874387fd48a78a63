#pragma once

#include "byte_source.h"

#include <QByteArray>
#include <QMetaObject>
#include <QMutex>
#include <QObject>

#include <atomic>
#include <functional>
#include <memory>

class QSerialPort;

// The receive watcher of an open port: it takes what the port receives off the port as it arrives, on the port's own
// thread, and keeps it for a reader on another thread, who takes it when it polls. Arrivals wake only the port's
// thread; the reader's poll is a look at memory. At most `limit` bytes wait: beyond that the port is left to fill,
// then the system's queue, whose handshake holds the device back.
class ReceiveWatcher : public ByteSource, public std::enable_shared_from_this<ReceiveWatcher> {
public:
    // `lost` runs on `reader`'s thread, once, when the device has gone away.
    ReceiveWatcher(qint64 limit, QObject *reader, std::function<void()> lost);

    // On the port's thread, once the port is open and before its events run.
    void watch(QSerialPort &port);

    // The reader's side, from its own thread.
    qint64 waiting() const override { return m_waiting.load(std::memory_order_acquire); }
    QByteArray take() override;
    // Those the port and the system still hold for the reader included.
    bool discard() override;
    // Called on the port's thread, at most once per gathering of 10 ms while arrivals go on; once this returns with an
    // empty function, the last handler has ended.
    void setArrivalHandler(std::function<void()> arrived) override;
    // The reader lets go of the port: a loss is no longer reported.
    void forgetReader();

private:
    // Moves what the port holds into the waiting bytes, as far as the limit lets it, and tells the arrival handler;
    // false when it left bytes on the port.
    bool fetch(QSerialPort &port);
    bool takeFromPort(QSerialPort &port);
    void lose();

    const qint64 m_limit;
    std::atomic<qint64> m_waiting = 0;

    QMutex m_mutex;
    QByteArray m_bytes;
    // The limit left bytes on the port: once the reader has taken the waiting ones, the port is asked to go on.
    bool m_refill = false;
    QSerialPort *m_port = nullptr;
    QObject *m_reader;
    std::function<void()> m_lost;
    // Held while the handler runs, so that replacing it waits for a call under way.
    QMutex m_arrivalMutex;
    std::function<void()> m_arrived;

    // The port's thread's own.
    QMetaObject::Connection m_arrivals;
    QMetaObject::Connection m_errors;
};
