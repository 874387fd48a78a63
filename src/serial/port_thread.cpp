#include "port_thread.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QMutex>
#include <QSerialPort>
#include <QSet>
#include <QThread>
#include <QWaitCondition>

namespace {

// The ports that have a thread of their own, of every TSerialPort of the process: a port is one per system.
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

// Never destroyed: a port's thread left running may end while the process exits.
BusyPorts &busyPorts() {
    static auto *ports = new BusyPorts;
    return *ports;
}

} // namespace

// What the port's thread and its caller share; the last of the two to let go of it frees it.
struct PortThread::Shared {
    QMutex mutex;
    QWaitCondition changed;
    // The opening has ended, with the port open or not.
    bool openingEnded = false;
    bool opened = false;
    // The caller stopped waiting for the opening.
    bool abandoned = false;
    // The port is closed, or never opened: the thread is done with it.
    bool ended = false;

    // Waits at most `bound` for `done` to become true; called with `mutex` locked.
    bool waitFor(const bool &done, std::chrono::milliseconds bound) {
        const QDeadlineTimer deadline(bound);
        while (!done && !deadline.hasExpired())
            changed.wait(&mutex, deadline);
        return done;
    }
};

std::unique_ptr<PortThread> PortThread::open(const QString &path, Steps steps, std::chrono::milliseconds openBound,
                                             std::chrono::milliseconds closeBound) {
    if (!busyPorts().claim(path))
        return nullptr;
    auto shared = std::make_shared<Shared>();
    QThread *thread = QThread::create([shared, steps = std::move(steps), path] {
        std::unique_ptr<QSerialPort> port = steps.open();
        // A port that did not open is free before the caller hears of it, so that it may be tried again at once.
        if (port)
            steps.watch(*port);
        else
            busyPorts().release(path);
        bool kept = false;
        {
            const QMutexLocker lock(&shared->mutex);
            kept = port && !shared->abandoned;
            shared->opened = kept;
            shared->openingEnded = true;
            shared->changed.wakeAll();
        }
        // Until the caller quits the thread; a quit that comes first ends the loop at once.
        if (kept) {
            QEventLoop events;
            events.exec();
        }
        if (port) {
            steps.close(*port);
            port.reset();
            busyPorts().release(path);
        }
        const QMutexLocker lock(&shared->mutex);
        shared->ended = true;
        shared->changed.wakeAll();
    });
    // The thread deletes itself once it has ended: one that never ends keeps it, and nothing waits for it.
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();

    const QMutexLocker lock(&shared->mutex);
    if (!shared->waitFor(shared->openingEnded, openBound))
        shared->abandoned = true;
    if (!shared->opened)
        return nullptr;
    return std::unique_ptr<PortThread>(new PortThread(shared, thread, closeBound));
}

PortThread::PortThread(std::shared_ptr<Shared> shared, QThread *thread, std::chrono::milliseconds closeBound)
    : m_shared(std::move(shared)), m_thread(thread), m_closeBound(closeBound) {}

PortThread::~PortThread() {
    m_thread->quit();
    const QMutexLocker lock(&m_shared->mutex);
    m_shared->waitFor(m_shared->ended, m_closeBound);
}
