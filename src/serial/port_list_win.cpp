#include "port_list.h"

#include <qt_windows.h>

#include <vector>

// Read straight from the registry rather than through QSettings, which sorts value names: the list keeps the order
// in which the system enumerates the ports.
QStringList GetSerialPortNames() {
    QStringList names;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return names;

    DWORD maxNameChars = 0;
    DWORD maxDataBytes = 0;
    if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &maxNameChars,
                         &maxDataBytes, nullptr, nullptr) == ERROR_SUCCESS) {
        std::vector<wchar_t> name(maxNameChars + 1);
        std::vector<wchar_t> data(maxDataBytes / sizeof(wchar_t) + 1);
        for (DWORD index = 0;; ++index) {
            DWORD nameChars = DWORD(name.size());
            DWORD dataBytes = DWORD(data.size() * sizeof(wchar_t));
            DWORD type = 0;
            const LONG result = RegEnumValueW(key, index, name.data(), &nameChars, nullptr, &type,
                                              reinterpret_cast<BYTE *>(data.data()), &dataBytes);
            if (result == ERROR_NO_MORE_ITEMS)
                break;
            if (result != ERROR_SUCCESS || type != REG_SZ)
                continue;
            // The stored string may or may not carry its terminating null.
            QString port = QString::fromWCharArray(data.data(), int(dataBytes / sizeof(wchar_t)));
            while (port.endsWith(QChar(u'\0')))
                port.chop(1);
            names.append(port);
        }
    }
    RegCloseKey(key);
    return names;
}
