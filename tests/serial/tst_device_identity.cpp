/*
 * Checks how a lost serial device is matched against the ports listed now and, outside Windows,
 * how USB identities are read from a sysfs tree. The matching test is driven by a table: a row
 * gives the lost device, where its chosen path leads now, the listed ports, and the name expected
 * back or none. The sysfs test builds a small tree in a temporary folder and expects only the
 * terminals with a full USB identity. Both use the same adapter identity, so its values and the
 * attribute files written for ttyUSB0 have to change together.
 */
#include "device_identity.h"

#include <QTest>

#ifndef Q_OS_WIN
#include "sysfs_ports.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#endif

using Listing = QList<ListedPort>;
using Found = std::optional<QString>;
// Test data columns travel through Qt's meta-type system. The macro has to stand outside any
// namespace and before the first column of this type.
Q_DECLARE_METATYPE(KnownDevice)

namespace {

// Vendor and product are numbers, while the serial number and the interface number are text, so
// "00" keeps both digits.
const UsbIdentity adapter{0x0403, 0x6001, QStringLiteral("A9XK2C1"), QStringLiteral("00")};

UsbIdentity withSerial(const QString &serial) {
    UsbIdentity other = adapter;
    other.serialNumber = serial;
    return other;
}

} // namespace

class TestDeviceIdentity : public QObject {
    Q_OBJECT
private slots:
    void returnedDevice_data();
    void returnedDevice();
#ifndef Q_OS_WIN
    void readsUsbIdentityFromSysfs();
#endif
};

void TestDeviceIdentity::returnedDevice_data() {
    QTest::addColumn<KnownDevice>("lost");
    // A null string here means that the chosen path leads nowhere at the moment.
    QTest::addColumn<QString>("chosenLocation");
    QTest::addColumn<Listing>("listed");
    QTest::addColumn<Found>("found");

    const QString usb0 = QStringLiteral("/dev/ttyUSB0");
    const QString usb1 = QStringLiteral("/dev/ttyUSB1");
    const QString byId = QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_A9XK2C1-if00-port0");
    const KnownDevice known{usb0, adapter};

    QTest::newRow("same serial under the old name") << known << usb0 << Listing{{usb0, adapter}} << Found(usb0);
    QTest::newRow("same serial under a new name") << known << QString() << Listing{{usb1, adapter}} << Found(usb1);
    QTest::newRow("another serial under the old name")
        << known << usb0 << Listing{{usb0, withSerial(QStringLiteral("B7"))}} << Found();
    // The identity decides, not the path: ttyUSB0 now belongs to serial B7, so the answer is
    // ttyUSB1.
    QTest::newRow("another serial under the old name, ours under a new one")
        << known << usb0 << Listing{{usb0, withSerial(QStringLiteral("B7"))}, {usb1, adapter}} << Found(usb1);
    QTest::newRow("same serial of another vendor")
        << known << usb0 << Listing{{usb0, UsbIdentity{0x10c4, 0x6001, adapter.serialNumber, adapter.interfaceNumber}}}
        << Found();
    // Ports of one adapter share its serial number, and only the interface number, "01" against
    // "00", tells them apart.
    QTest::newRow("other port of the same adapter")
        << known << usb0 << Listing{{usb0, UsbIdentity{0x0403, 0x6001, adapter.serialNumber, QStringLiteral("01")}}}
        << Found();
    QTest::newRow("not back yet") << known << QString() << Listing{} << Found();
    // Once an identity is known, a path that exists is not enough; a listed port has to confirm
    // it.
    QTest::newRow("path back but not listed with an identity") << known << usb0 << Listing{} << Found();
    // The link leads to ttyUSB1, where the right identity is listed. The answer is the link itself
    // and not its target, so the name the user chose stays in force.
    QTest::newRow("chosen link followed to the device's new name")
        << KnownDevice{byId, adapter} << usb1 << Listing{{usb1, adapter}} << Found(byId);
    // The same device is listed, but the link leads nowhere yet, so the listed location is the
    // answer instead.
    QTest::newRow("chosen link not made again yet")
        << KnownDevice{byId, adapter} << QString() << Listing{{usb1, adapter}} << Found(usb1);
    QTest::newRow("no identity: path back")
        << KnownDevice{QStringLiteral("/dev/pts/4"), std::nullopt} << QStringLiteral("/dev/pts/4") << Listing{}
        << Found(QStringLiteral("/dev/pts/4"));
    // Without an identity it only matters that the path leads somewhere; the target /dev/pts/9 is
    // neither compared nor returned.
    QTest::newRow("no identity: link leads elsewhere now")
        << KnownDevice{QStringLiteral("/tmp/device"), std::nullopt} << QStringLiteral("/dev/pts/9") << Listing{}
        << Found(QStringLiteral("/tmp/device"));
    QTest::newRow("no identity: path still missing")
        << KnownDevice{QStringLiteral("/dev/pts/4"), std::nullopt} << QString() << Listing{{usb0, adapter}} << Found();
    QTest::newRow("no identity: another device listed at the path")
        << KnownDevice{usb0, std::nullopt} << usb0 << Listing{{usb0, adapter}} << Found(usb0);
    // The listing is matched by the location "COM4", yet the answer keeps the spelling "com4" of
    // the lost device.
    QTest::newRow("Windows name kept as typed")
        << KnownDevice{QStringLiteral("com4"), adapter} << QStringLiteral("COM4")
        << Listing{{QStringLiteral("COM4"), adapter}} << Found(QStringLiteral("com4"));
    QTest::newRow("Windows port renumbered")
        << KnownDevice{QStringLiteral("COM4"), adapter} << QString() << Listing{{QStringLiteral("COM7"), adapter}}
        << Found(QStringLiteral("COM7"));
}

void TestDeviceIdentity::returnedDevice() {
    QFETCH(KnownDevice, lost);
    QFETCH(QString, chosenLocation);
    QFETCH(Listing, listed);
    QFETCH(Found, found);

    // The leading :: selects the free function; without it the name would mean this test method.
    QCOMPARE(::returnedDevice(lost, chosenLocation, listed), found);
}

#ifndef Q_OS_WIN
// A copy of sysfs's shape: terminals under class/tty link into the device tree, where a USB-serial port sits below
// its interface and its USB device.
void TestDeviceIdentity::readsUsbIdentityFromSysfs() {
    QTemporaryDir sys;
    QVERIFY(sys.isValid());
    const QDir root(sys.path());
    const auto folder = [&](const QString &path) { QVERIFY(root.mkpath(path)); };
    const auto attribute = [&](const QString &path, const QByteArray &value) {
        // Opening a file for writing does not create its folder, so that comes first.
        folder(QFileInfo(path).path());
        QFile file(root.filePath(path));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The value ends in a newline, as sysfs attributes do, and the reader has to cope with it.
        file.write(value + '\n');
    };
    const auto terminal = [&](const QString &name, const QString &deviceFolder) {
        folder(deviceFolder);
        // The link text is relative to the folder holding the link: from class/tty, "../../"
        // climbs back to the root of the tree.
        QVERIFY(
            QFile::link(QStringLiteral("../../") + deviceFolder, root.filePath(QStringLiteral("class/tty/") + name)));
    };
    // The terminal helper creates only the device folder, so the folder for the links has to exist
    // before its first call.
    folder(QStringLiteral("class/tty"));

    const QString ftdi = QStringLiteral("devices/pci0000:00/0000:00:14.0/usb1/1-2");
    attribute(ftdi + QStringLiteral("/idVendor"), "0403");
    attribute(ftdi + QStringLiteral("/idProduct"), "6001");
    attribute(ftdi + QStringLiteral("/serial"), "A9XK2C1");
    attribute(ftdi + QStringLiteral("/1-2:1.0/bInterfaceNumber"), "00");
    terminal(QStringLiteral("ttyUSB0"), ftdi + QStringLiteral("/1-2:1.0/ttyUSB0/tty/ttyUSB0"));

    const QString acm = QStringLiteral("devices/pci0000:00/0000:00:14.0/usb1/1-3");
    attribute(acm + QStringLiteral("/idVendor"), "2341");
    attribute(acm + QStringLiteral("/idProduct"), "0043");
    attribute(acm + QStringLiteral("/serial"), "75833353");
    attribute(acm + QStringLiteral("/1-3:1.0/bInterfaceNumber"), "00");
    // This terminal sits one level nearer to its interface than ttyUSB0, which has a further
    // ttyUSB0 folder in between. Finding the USB attributes therefore cannot rest on a fixed
    // number of steps upwards.
    terminal(QStringLiteral("ttyACM0"), acm + QStringLiteral("/1-3:1.0/tty/ttyACM0"));

    // An adapter without a serial number cannot be told from another of its kind.
    const QString anonymous = QStringLiteral("devices/pci0000:00/0000:00:14.0/usb1/1-4");
    attribute(anonymous + QStringLiteral("/idVendor"), "1a86");
    attribute(anonymous + QStringLiteral("/idProduct"), "7523");
    attribute(anonymous + QStringLiteral("/1-4:1.0/bInterfaceNumber"), "00");
    terminal(QStringLiteral("ttyUSB1"), anonymous + QStringLiteral("/1-4:1.0/ttyUSB1/tty/ttyUSB1"));

    // Neither this terminal nor tty1 has USB attributes in any folder above it, so both must be
    // missing from the result.
    terminal(QStringLiteral("ttyS0"), QStringLiteral("devices/platform/serial8250/tty/ttyS0"));
    terminal(QStringLiteral("tty1"), QStringLiteral("devices/virtual/tty/tty1"));

    QList<ListedPort> ports = sysfsUsbPorts(sys.path(), QStringLiteral("/dev"));
    // Sorting by location makes the indexes below independent of the order of the listing; ttyACM0
    // comes before ttyUSB0.
    std::sort(ports.begin(), ports.end(), [](const auto &a, const auto &b) { return a.location < b.location; });
    // Five terminals are linked and two remain: ttyUSB1 lacks a serial number, ttyS0 and tty1 lack
    // a USB device. A wrong count ends the test here, before the entries are indexed.
    QCOMPARE(ports.size(), 2);
    QCOMPARE(ports[0].location, QStringLiteral("/dev/ttyACM0"));
    // The id files hold hexadecimal digits without a prefix, so "2341" has to be read as 0x2341.
    // The outer parentheses keep the commas in the braces from splitting the macro's arguments.
    QCOMPARE(ports[0].usb, (UsbIdentity{0x2341, 0x0043, QStringLiteral("75833353"), QStringLiteral("00")}));
    QCOMPARE(ports[1].location, QStringLiteral("/dev/ttyUSB0"));
    QCOMPARE(ports[1].usb, adapter);
}
#endif

QTEST_GUILESS_MAIN(TestDeviceIdentity)
#include "tst_device_identity.moc"
