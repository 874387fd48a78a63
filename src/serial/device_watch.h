#pragma once

#include "device_identity.h"

#include <QObject>
#include <QTimer>

class PortProbe;

// Looks out for a lost device, checking a couple of times a second until it is stopped. A check asks the system only
// what the device's kind of identity needs: the link or path the user chose, and the list of USB ports only for a
// device that had a USB identity.
class DeviceWatch : public QObject {
    Q_OBJECT
public:
    static constexpr int defaultPeriodMs = 500;

    DeviceWatch(const PortProbe &probe, QObject *parent);

    void start(const KnownDevice &lost);
    void stop() { m_checks.stop(); }
    bool isActive() const { return m_checks.isActive(); }

    int period() const { return m_checks.interval(); }
    void setPeriod(int ms) { m_checks.setInterval(ms); }

signals:
    // The lost device can be opened at `device`. Told at every check while it is there, until the watch is stopped.
    void found(const QString &device);

private:
    void check();

    const PortProbe &m_probe;
    // A child, so that a test can count the checks.
    QTimer m_checks{this};
    KnownDevice m_lost;
};
