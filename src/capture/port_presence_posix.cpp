#include "port_presence.h"

#include "device_name.h"

#include <QFileInfo>

bool portIsPresent(const QString &device) {
    // Through a link such as /dev/serial/by-id/..., to the device it leads to.
    return QFileInfo::exists(systemDeviceName(device).path);
}
