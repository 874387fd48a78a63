#include "receive_queue.h"

// The port's notifier fetches every byte as it arrives. Fetching them ahead of it would leave its next notification
// with nothing to read, which it reports as a read error: a device loss.
void fetchHeldBytes(QSerialPort &, std::function<bool()>) {}
