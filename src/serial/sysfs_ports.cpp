#include "sysfs_ports.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace {

QString attribute(const QString &folder, const char *name) {
    QFile file(folder + u'/' + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(file.read(256)).trimmed();
}

std::optional<quint16> hexAttribute(const QString &folder, const char *name) {
    bool ok = false;
    const uint value = attribute(folder, name).toUInt(&ok, 16);
    if (!ok || value > 0xffff)
        return std::nullopt;
    return quint16(value);
}

// Climbs from the terminal's device folder to the USB interface and the USB device above it.
std::optional<UsbIdentity> usbIdentityAbove(QString folder, const QString &devicesRoot) {
    QString interfaceNumber;
    bool interfaceSeen = false;
    while (folder.startsWith(devicesRoot) && folder.size() > devicesRoot.size()) {
        if (!interfaceSeen && QFileInfo::exists(folder + QStringLiteral("/bInterfaceNumber"))) {
            interfaceNumber = attribute(folder, "bInterfaceNumber");
            interfaceSeen = true;
        } else if (QFileInfo::exists(folder + QStringLiteral("/idVendor"))) {
            const auto vendor = hexAttribute(folder, "idVendor");
            const auto product = hexAttribute(folder, "idProduct");
            const QString serial = attribute(folder, "serial");
            if (!vendor || !product || serial.isEmpty())
                return std::nullopt;
            return UsbIdentity{*vendor, *product, serial, interfaceNumber};
        }
        folder.truncate(folder.lastIndexOf(u'/'));
    }
    return std::nullopt;
}

} // namespace

QList<ListedPort> sysfsUsbPorts(const QString &sysRoot, const QString &devDir) {
    const QString devicesRoot = QDir::cleanPath(sysRoot + QStringLiteral("/devices"));
    const QString classFolder = sysRoot + QStringLiteral("/class/tty");
    QList<ListedPort> ports;
    const QStringList names = QDir(classFolder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        // One link read per terminal; the many virtual consoles are dismissed without climbing.
        const QString target = QFileInfo(classFolder + u'/' + name).symLinkTarget();
        if (target.isEmpty() || target.contains(QStringLiteral("/virtual/")))
            continue;
        if (const auto usb = usbIdentityAbove(QDir::cleanPath(target), devicesRoot))
            ports.append({devDir + u'/' + name, *usb});
    }
    return ports;
}
