#pragma once

#include <QByteArrayView>
#include <QtGlobal>

// CRC-32 as zip and PNG compute it (reflected polynomial 0xEDB88320, initial value and final XOR all ones).
quint32 crc32(QByteArrayView data);
