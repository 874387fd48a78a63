/*
 * Counts received bytes still unread in the system; a failed query gives 0.
 */
#include "receive_queue.h"

#include <QSerialPort>

#include <sys/ioctl.h>

qint64 bytesHeldBySystem(const QSerialPort &port) {
    int waiting = 0;
    if (::ioctl(port.handle(), FIONREAD, &waiting) != 0)
        return 0;
    return waiting;
}
