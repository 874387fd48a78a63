#pragma once

#include "device_identity.h"

#include <QList>
#include <QString>

// The terminals under <sysRoot>/class/tty that sit on a USB device reporting vendor, product and serial number, each
// named <devDir>/<name>. Read straight from sysfs: the attributes are there as soon as the port is, before udev has
// caught up, and reading them costs a few file look-ups per port instead of a full udev enumeration.
QList<ListedPort> sysfsUsbPorts(const QString &sysRoot, const QString &devDir);
