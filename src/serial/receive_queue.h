#pragma once

#include <QtGlobal>

class QSerialPort;

// How many received bytes the system holds for an open port that the port will not fetch into its own buffer by
// itself. A look that neither waits nor consumes anything; 0 when the system cannot tell.
qint64 bytesHeldBySystem(const QSerialPort &port);
