#include "receive_watcher.h"

#include "receive_queue.h"

#include <QSerialPort>
#include <QThread>

#include <algorithm>
#include <utility>

namespace {

constexpr unsigned long arrivalGatheringMs = 10;

bool isDeviceLoss(QSerialPort::SerialPortError error) {
    return error == QSerialPort::ReadError || error == QSerialPort::ResourceError ||
           error == QSerialPort::PermissionError;
}

} // namespace

ReceiveWatcher::ReceiveWatcher(qint64 limit, QObject *reader, std::function<void()> lost)
    : m_limit(limit), m_reader(reader), m_lost(std::move(lost)) {}

void ReceiveWatcher::watch(QSerialPort &port) {
    {
        const QMutexLocker lock(&m_mutex);
        m_port = &port;
    }
    // Errors from the settings just applied are behind us; from here on a read or resource error means the device is
    // gone.
    const std::shared_ptr<ReceiveWatcher> self = shared_from_this();
    m_arrivals = QObject::connect(&port, &QSerialPort::readyRead, &port, [self, &port] { self->fetch(port); });
    m_errors = QObject::connect(&port, &QSerialPort::errorOccurred, &port, [self](QSerialPort::SerialPortError error) {
        if (isDeviceLoss(error))
            self->lose();
    });
    fetchHeldBytes(port, [self, &port] { return self->fetch(port); });
}

bool ReceiveWatcher::fetch(QSerialPort &port) {
    const bool all = takeFromPort(port);
    bool gather = false;
    {
        const QMutexLocker lock(&m_arrivalMutex);
        gather = bool(m_arrived);
        if (m_arrived && m_waiting.load(std::memory_order_relaxed) > 0)
            m_arrived();
    }
    // A reader told of every arrival is told of gatherings: an adapter that hands bytes over every millisecond would
    // otherwise wake this thread and the reader's a thousand times a second. What comes meanwhile waits in the
    // system's queue: at the fastest line (921600 baud) a gathering is about 1 KB.
    if (gather)
        QThread::msleep(arrivalGatheringMs);
    return all;
}

bool ReceiveWatcher::takeFromPort(QSerialPort &port) {
    const qint64 held = port.bytesAvailable();
    const QMutexLocker lock(&m_mutex);
    const qsizetype end = m_bytes.size();
    const qint64 taking = std::min(held, m_limit - end);
    char *into = nullptr;
    if (taking > 0) {
        m_bytes.resize(end + taking);
        into = m_bytes.data() + end;
    }
    // A read that leaves the port empty, even a read of nothing, is what lets the port fetch from the system again.
    const qint64 read = port.read(into, taking);
    m_bytes.truncate(end + std::max<qint64>(read, 0));
    m_waiting.store(m_bytes.size(), std::memory_order_release);
    m_refill = taking < held;
    return !m_refill;
}

QByteArray ReceiveWatcher::take() {
    QByteArray taken;
    bool refill = false;
    QSerialPort *port = nullptr;
    {
        const QMutexLocker lock(&m_mutex);
        taken.swap(m_bytes);
        m_waiting.store(0, std::memory_order_release);
        refill = std::exchange(m_refill, false);
        port = m_port;
    }
    if (refill) {
        QMetaObject::invokeMethod(
            port, [self = shared_from_this(), port] { self->fetch(*port); }, Qt::QueuedConnection);
    }
    return taken;
}

bool ReceiveWatcher::discard() {
    bool refill = false;
    bool any = false;
    QSerialPort *port = nullptr;
    {
        const QMutexLocker lock(&m_mutex);
        any = !m_bytes.isEmpty();
        m_bytes.clear();
        m_waiting.store(0, std::memory_order_release);
        refill = std::exchange(m_refill, false);
        port = m_port;
    }
    // The limit left bytes with the port and the system: they are older still.
    if (refill) {
        QMetaObject::invokeMethod(
            port,
            [self = shared_from_this(), port] {
                port->clear(QSerialPort::Input);
                self->fetch(*port);
            },
            Qt::QueuedConnection);
    }
    return any || refill;
}

void ReceiveWatcher::setArrivalHandler(std::function<void()> arrived) {
    const QMutexLocker lock(&m_arrivalMutex);
    m_arrived = std::move(arrived);
}

void ReceiveWatcher::lose() {
    // A device that is gone keeps failing: one report is enough, and nothing more is read.
    QObject::disconnect(m_arrivals);
    QObject::disconnect(m_errors);
    const QMutexLocker lock(&m_mutex);
    if (m_reader)
        QMetaObject::invokeMethod(m_reader, m_lost, Qt::QueuedConnection);
}

void ReceiveWatcher::forgetReader() {
    const QMutexLocker lock(&m_mutex);
    m_reader = nullptr;
}
