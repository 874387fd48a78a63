#include "port_presence.h"

#include "device_name.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

bool portIsPresent(const QString &device) {
    // A port is a DOS device of that name (COM4 leads to \Device\Serial0, a USB adapter's to its driver's device),
    // whether or not the registry's list of serial ports names it.
    QString name = windowsDeviceName(device).path;
    name.remove(0, name.lastIndexOf(QLatin1Char('\\')) + 1);
    wchar_t target[1024];
    return !name.isEmpty() && QueryDosDeviceW(reinterpret_cast<const wchar_t *>(name.utf16()), target, 1024) != 0;
}
