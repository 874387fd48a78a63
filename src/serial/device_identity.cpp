/*
 * Finds a lost device among the ports listed now, by USB identity where it had one, otherwise by
 * its setting alone.
 */
#include "device_identity.h"

std::optional<UsbIdentity> identityAt(const QString &location, const QList<ListedPort> &listed) {
    if (location.isEmpty())
        return std::nullopt;
    for (const ListedPort &port : listed) {
        if (port.location == location)
            return port.usb;
    }
    return std::nullopt;
}

std::optional<QString> returnedDevice(const KnownDevice &lost, const QString &chosenLocation,
                                      const QList<ListedPort> &listed) {
    if (!lost.usb) {
        if (chosenLocation.isEmpty())
            return std::nullopt;
        return lost.device;
    }
    std::optional<QString> elsewhere;
    for (const ListedPort &port : listed) {
        if (port.usb != *lost.usb)
            continue;
        if (port.location == chosenLocation)
            return lost.device;
        // The port at the chosen location may come later in the list, so the first match elsewhere
        // is only remembered until the loop ends.
        if (!elsewhere)
            elsewhere = port.location;
    }
    return elsewhere;
}
