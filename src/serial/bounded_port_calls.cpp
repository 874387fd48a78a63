#include "bounded_port_calls.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QSerialPort>
#include <QSet>
#include <QThread>
#include <QWaitCondition>

namespace {

// The ports whose calls are still running on a thread of their own, of every TSerialPort of the process: a port is
// one per system.
class BusyPorts {
public:
    bool claim(const QString &path) {
        const QMutexLocker lock(&m_mutex);
        if (m_paths.contains(path))
            return false;
        m_paths.insert(path);
        return true;
    }
    void release(const QString &path) {
        const QMutexLocker lock(&m_mutex);
        m_paths.remove(path);
    }

private:
    QMutex m_mutex;
    QSet<QString> m_paths;
};

// Never destroyed: a call left running may end while the process exits.
BusyPorts &busyPorts() {
    static auto *ports = new BusyPorts;
    return *ports;
}

// What the waiting thread and the calling thread share; the last of the two to let go of it frees it.
struct Call {
    QMutex mutex;
    QWaitCondition ended;
    bool done = false;
    bool abandoned = false;
    std::unique_ptr<QSerialPort> port;

    // True when the call ended within `bound`; otherwise it is abandoned, under the same lock that its end takes.
    bool waitFor(std::chrono::milliseconds bound) {
        const QDeadlineTimer deadline(bound);
        const QMutexLocker lock(&mutex);
        while (!done && !deadline.hasExpired())
            ended.wait(&mutex, deadline);
        abandoned = !done;
        return done;
    }
};

// The thread deletes itself once it has ended: a call that never ends keeps it, and nothing waits for it.
void runOnOwnThread(QThread *thread) {
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

} // namespace

std::unique_ptr<QSerialPort> openWithinBound(const QString &path, std::function<std::unique_ptr<QSerialPort>()> open,
                                             std::chrono::milliseconds bound) {
    if (!busyPorts().claim(path))
        return nullptr;
    auto call = std::make_shared<Call>();
    QThread *caller = QThread::currentThread();
    runOnOwnThread(QThread::create([call, open = std::move(open), caller, path] {
        std::unique_ptr<QSerialPort> port = open();
        QMutexLocker lock(&call->mutex);
        if (call->abandoned) {
            lock.unlock();
            port.reset();
            busyPorts().release(path);
            return;
        }
        // Pushed from the thread it lives in: only that thread may move it. The port is free before the caller
        // has it, so that closing it at once claims it for its own call.
        if (port)
            port->moveToThread(caller);
        call->port = std::move(port);
        busyPorts().release(path);
        call->done = true;
        call->ended.wakeAll();
    }));
    if (!call->waitFor(bound))
        return nullptr;
    return std::move(call->port);
}

void closeWithinBound(const QString &path, std::unique_ptr<QSerialPort> port, std::function<void(QSerialPort &)> close,
                      std::chrono::milliseconds bound) {
    busyPorts().claim(path);
    auto call = std::make_shared<Call>();
    QSerialPort *closing = port.release();
    QThread *thread = QThread::create([call, closing, close = std::move(close), path] {
        close(*closing);
        delete closing;
        busyPorts().release(path);
        const QMutexLocker lock(&call->mutex);
        call->done = true;
        call->ended.wakeAll();
    });
    closing->moveToThread(thread);
    runOnOwnThread(thread);
    call->waitFor(bound);
}
