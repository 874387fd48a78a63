#include "receive_queue.h"

#include <QSerialPort>

#include <qt_windows.h>

// The port fetches bytes only once the driver reports a received character (WaitCommEvent), a report that some drivers,
// and Wine on a pseudo-terminal, never deliver: what the driver's queue holds is counted here and fetched by the poll.
qint64 bytesHeldBySystem(const QSerialPort &port) {
    COMSTAT status{};
    if (!ClearCommError(port.handle(), nullptr, &status))
        return 0;
    return status.cbInQue;
}
