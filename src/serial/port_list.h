#pragma once

#include <QStringList>

// The serial ports present at this moment, named as the port setting takes them, in the order the system gives them.
// Empty when the system reports none or its list cannot be read.
QStringList GetSerialPortNames();
