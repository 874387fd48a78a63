#include "port_presence.h"

#include "port_list.h"

bool portIsPresent(const QString &device) {
    // The registry's list of serial ports is what the system has; a COM name is not a path one can look at.
    return GetSerialPortNames().contains(device.trimmed(), Qt::CaseInsensitive);
}
