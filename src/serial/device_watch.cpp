#include "device_watch.h"

#include "port_probe.h"

DeviceWatch::DeviceWatch(const PortProbe &probe, QObject *parent) : QObject(parent), m_probe(probe) {
    m_checks.setInterval(defaultPeriodMs);
    connect(&m_checks, &QTimer::timeout, this, &DeviceWatch::check);
}

// The first look comes one period after the loss: a device node can outlive the unplugging by a moment.
void DeviceWatch::start(const KnownDevice &lost) {
    m_lost = lost;
    m_checks.start();
}

void DeviceWatch::check() {
    const QString chosenLocation = m_probe.location(m_lost.device);
    const QList<ListedPort> listed = m_lost.usb ? m_probe.usbPorts() : QList<ListedPort>();
    if (const auto device = returnedDevice(m_lost, chosenLocation, listed))
        emit found(*device);
}
