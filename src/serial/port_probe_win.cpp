#include "port_probe.h"

#include "device_name.h"
#include "port_list.h"

#include <QSerialPortInfo>

#include <optional>

namespace {

class WindowsPortProbe : public PortProbe {
public:
    // The system's device enumeration takes milliseconds; the registry's list of port names is read in
    // microseconds, so the enumeration is repeated only when that list has changed.
    QList<ListedPort> usbPorts() const override {
        const QStringList names = GetSerialPortNames();
        if (!m_listed || names != m_names) {
            m_names = names;
            m_listed = enumerate();
        }
        return *m_listed;
    }

    // Port names compare as the device paths they open, so "com4" and "\\.\COM4" both lead to COM4.
    QString location(const QString &device) const override {
        const DeviceName wanted = windowsDeviceName(device);
        if (!wanted.opens || wanted.path.isEmpty())
            return {};
        for (const QString &name : GetSerialPortNames()) {
            if (windowsDeviceName(name).path.compare(wanted.path, Qt::CaseInsensitive) == 0)
                return name;
        }
        return {};
    }

private:
    static QList<ListedPort> enumerate() {
        QList<ListedPort> ports;
        for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
            if (!info.hasVendorIdentifier() || !info.hasProductIdentifier() || info.serialNumber().isEmpty())
                continue;
            ports.append(
                {info.portName(), {info.vendorIdentifier(), info.productIdentifier(), info.serialNumber(), {}}});
        }
        return ports;
    }

    mutable QStringList m_names;
    mutable std::optional<QList<ListedPort>> m_listed;
};

} // namespace

std::unique_ptr<PortProbe> systemPortProbe() {
    return std::make_unique<WindowsPortProbe>();
}
