#include "port_probe.h"

#include "sysfs_ports.h"

#include <QFileInfo>

namespace {

// Without sysfs (systems other than Linux) no port has an identity, and a lost device is looked for at its path.
class UnixPortProbe : public PortProbe {
public:
    QList<ListedPort> usbPorts() const override {
        return sysfsUsbPorts(QStringLiteral("/sys"), QStringLiteral("/dev"));
    }
    QString location(const QString &device) const override {
        if (device.isEmpty())
            return {};
        return QFileInfo(device).canonicalFilePath();
    }
};

} // namespace

std::unique_ptr<PortProbe> systemPortProbe() {
    return std::make_unique<UnixPortProbe>();
}
