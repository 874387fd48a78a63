#include "receive_queue.h"

#include <QSerialPort>

#include <qt_windows.h>

qint64 bytesHeldBySystem(const QSerialPort &port) {
    COMSTAT status{};
    if (!ClearCommError(port.handle(), nullptr, &status))
        return 0;
    return status.cbInQue;
}
