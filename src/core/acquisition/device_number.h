#pragma once

#include <QByteArrayView>
#include <QtGlobal>

// Reads a number text cut out of a device frame. Leading blanks and tabs, one sign and one radix prefix ("$", "x",
// "X", "0x", "0X" hex, "%" binary, "&" octal) are allowed; a NUL ends the number. A text that is not a number, is
// longer than 255 characters or overflows 64 bits reads as 0. The low 32 bits of the value are kept, as two's
// complement, so a device that sends 2^32 + 111 is read as 111.
qint32 readDeviceNumber(QByteArrayView text);
