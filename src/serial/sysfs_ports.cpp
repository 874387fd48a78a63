#include "sysfs_ports.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <climits>
#include <dirent.h>
#include <optional>
#include <unistd.h>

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

// Plain readdir and readlinkat: one system call per terminal, where QDir and QFileInfo would add a stat or two to each
// of the dozens of virtual consoles at every check.
QList<ListedPort> sysfsUsbPorts(const QString &sysRoot, const QString &devDir) {
    const QString devicesRoot = QDir::cleanPath(sysRoot + QStringLiteral("/devices"));
    const QString classFolder = sysRoot + QStringLiteral("/class/tty");
    QList<ListedPort> ports;
    DIR *folder = ::opendir(QFile::encodeName(classFolder).constData());
    if (!folder)
        return ports;
    while (const dirent *entry = ::readdir(folder)) {
        char target[PATH_MAX];
        const ssize_t length = ::readlinkat(::dirfd(folder), entry->d_name, target, sizeof target - 1);
        if (length <= 0)
            continue;
        const QString link = QFile::decodeName(QByteArray(target, length));
        // Every USB device sits below a root hub named usb<n>; the many virtual consoles and the built-in ports are
        // dismissed without climbing.
        if (!link.contains(QStringLiteral("/usb")))
            continue;
        const QString name = QFile::decodeName(entry->d_name);
        if (const auto usb = usbIdentityAbove(QDir::cleanPath(classFolder + u'/' + link), devicesRoot))
            ports.append({devDir + u'/' + name, *usb});
    }
    ::closedir(folder);
    return ports;
}
