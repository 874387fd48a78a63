#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <memory>

class QSerialPort;
class QThread;

// An open port lives on a thread of its own, from its opening to its closing: the thread that opens it goes on to run
// the port's events (bytes received, errors) and closes it in the end, so that a port's events never wake the thread
// that polls it.
//
// Opening and closing wait on the port's driver, and some drivers never answer: Wine's, for a serial device node with
// no hardware behind it (it waits for a received character inside the call that should only start waiting for one),
// or a Windows driver that hangs. The caller waits for them a bounded time; a call that runs out of time is left to
// end by itself, whenever it does. Until the port's thread has ended its port is busy: it is not tried again, so a
// port that never answers holds one thread, not one for every try.
class PortThread {
public:
    // What the port's thread does with the port, in this order.
    struct Steps {
        // Opens the port; nullptr when it does not open.
        std::function<std::unique_ptr<QSerialPort>()> open;
        // Takes up the open port's events, before the first of them runs.
        std::function<void(QSerialPort &)> watch;
        // Ends the connection; the port is deleted after it.
        std::function<void(QSerialPort &)> close;
    };

    // Starts the thread for the port at `path` and waits for its opening at most `openBound`. nullptr at once while
    // `path` is busy, when the port did not open, and when the opening ran out of time; a port that opens after
    // that is closed again at once.
    static std::unique_ptr<PortThread> open(const QString &path, Steps steps, std::chrono::milliseconds openBound,
                                            std::chrono::milliseconds closeBound);
    // Has the port closed on its thread, and waits for that at most the close bound given to open().
    ~PortThread();

    PortThread(const PortThread &) = delete;
    PortThread &operator=(const PortThread &) = delete;

private:
    struct Shared;

    PortThread(std::shared_ptr<Shared> shared, QThread *thread, std::chrono::milliseconds closeBound);

    std::shared_ptr<Shared> m_shared;
    QThread *m_thread;
    std::chrono::milliseconds m_closeBound;
};
