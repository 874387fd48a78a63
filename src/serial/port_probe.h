#pragma once

#include "device_identity.h"

#include <QList>
#include <QString>

#include <memory>

// What the system tells of its serial ports at the moment of asking. Asked twice a second while a lost device is
// watched for, so both answers stay cheap.
class PortProbe {
public:
    virtual ~PortProbe() = default;

    // The ports that have a USB identity, each under the name the port setting takes for it.
    virtual QList<ListedPort> usbPorts() const = 0;
    // Where the port setting `device` leads now, named the way usbPorts() names ports (links followed, names
    // normalised); empty when no port is there.
    virtual QString location(const QString &device) const = 0;
};

std::unique_ptr<PortProbe> systemPortProbe();
