#include "receive_queue.h"

#include <QSerialPort>
#include <QTimer>

#include <qt_windows.h>

#include <algorithm>
#include <utility>

namespace {

// Bytes the system has received already transfer at once; the bound only guards against a driver that stalls.
constexpr int queuedTransferWaitMs = 100;
// How often the system's queue is looked at: again at once while bytes turn up there, less and less often while none
// do, as with a driver that reports every character so that the port has fetched them all by itself.
constexpr int shortestCheckMs = 1;
constexpr int longestCheckMs = 16;

qint64 bytesHeldBySystem(const QSerialPort &port) {
    COMSTAT status{};
    if (!ClearCommError(port.handle(), nullptr, &status))
        return 0;
    return status.cbInQue;
}

// The port fetches bytes only once the driver reports a received character (WaitCommEvent), a report that some
// drivers, and Wine on a pseudo-terminal, never deliver: what the driver's queue holds is counted here and fetched.
class HeldBytes : public QObject {
public:
    HeldBytes(QSerialPort &port, std::function<bool()> fetch)
        : QObject(&port), m_port(port), m_fetch(std::move(fetch)) {
        m_check.setTimerType(Qt::PreciseTimer);
        m_check.setSingleShot(true);
        connect(&m_check, &QTimer::timeout, this, &HeldBytes::check);
        m_check.start(m_intervalMs);
    }

private:
    void check() {
        // The first fetch reads the port empty, which starts its transfer from the system; the wait covers only that
        // transfer. A fetch that found no room leaves the rest with the system until the reader has taken its share.
        const bool fetched = bytesHeldBySystem(m_port) > 0 && m_fetch();
        if (fetched) {
            m_port.waitForReadyRead(queuedTransferWaitMs);
            m_fetch();
        }
        m_intervalMs = fetched ? shortestCheckMs : std::min(2 * m_intervalMs, longestCheckMs);
        m_check.start(m_intervalMs);
    }

    QSerialPort &m_port;
    std::function<bool()> m_fetch;
    int m_intervalMs = shortestCheckMs;
    QTimer m_check{this};
};

} // namespace

void fetchHeldBytes(QSerialPort &port, std::function<bool()> fetch) {
    // A child of the port: it goes with the port.
    new HeldBytes(port, std::move(fetch));
}
