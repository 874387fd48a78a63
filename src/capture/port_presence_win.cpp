#include "port_presence.h"

#include "device_name.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace {

// A port is a DOS device of that name (COM4 leads to \Device\Serial0, a USB adapter's to its driver's device),
// whether or not the registry's list of serial ports names it.
bool namedAsDosDevice(QString path) {
    path.remove(0, path.lastIndexOf(QLatin1Char('\\')) + 1);
    wchar_t target[1024];
    return !path.isEmpty() && QueryDosDeviceW(reinterpret_cast<const wchar_t *>(path.utf16()), target, 1024) != 0;
}

// Opening it for no access at all: a name the system cannot resolve is missing, whatever else went wrong (a port
// that another program holds, one that refuses) is there.
bool resolves(const QString &path) {
    const HANDLE handle = CreateFileW(reinterpret_cast<const wchar_t *>(path.utf16()), 0, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND && error != ERROR_INVALID_NAME;
    }
    CloseHandle(handle);
    return true;
}

} // namespace

bool portIsPresent(const QString &device) {
    const DeviceName name = windowsDeviceName(device);
    if (!name.opens || name.path.isEmpty())
        return false;
    // Opening touches the device, so only a name the list of DOS devices lacks is opened; Wine's list lacks the ports
    // mapped after its prefix started.
    return namedAsDosDevice(name.path) || resolves(name.path);
}
