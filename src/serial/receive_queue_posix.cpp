#include "receive_queue.h"

// The port's notifier fetches every byte as it arrives, between two polls. Fetching them ahead of it would leave its
// next notification with nothing to read, which it reports as a read error: a device loss.
qint64 bytesHeldBySystem(const QSerialPort &) {
    return 0;
}
