#pragma once

#include <QList>
#include <QString>

#include <optional>

// Who a USB serial adapter is, as far as the system tells: the same adapter keeps it whatever name it gets when it
// is plugged in again.
struct UsbIdentity {
    quint16 vendorId = 0;
    quint16 productId = 0;
    QString serialNumber;
    // Which port of an adapter that has several: they share the serial number. Empty where the system does not say.
    QString interfaceNumber;

    friend bool operator==(const UsbIdentity &, const UsbIdentity &) = default;
};

// A port the system lists with a USB identity, under the name the port setting takes for it.
struct ListedPort {
    QString location;
    UsbIdentity usb;
};

// The device a port was opened on: the port setting as the user gave it, and its identity where the system knew one.
struct KnownDevice {
    QString device;
    std::optional<UsbIdentity> usb;
};

// The identity of the listed port at `location`; none when no listed port is there.
std::optional<UsbIdentity> identityAt(const QString &location, const QList<ListedPort> &listed);

// Where a lost device can be opened again, if it is back. `chosenLocation` is where lost.device leads now (empty when
// nowhere) and `listed` what the system lists now. A device with a USB identity is back where a listed port has the
// same identity, under its old name or a new one; the user's own setting is kept while it still leads there, so a
// link such as /dev/serial/by-id/... stays the name in use. A device without one is back once its setting leads to a
// port again.
std::optional<QString> returnedDevice(const KnownDevice &lost, const QString &chosenLocation,
                                      const QList<ListedPort> &listed);
