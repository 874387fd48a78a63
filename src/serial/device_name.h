#pragma once

#include <QString>

// The name a port setting is opened through; `opens` is false for a name that can never be a port.
struct DeviceName {
    QString path;
    bool opens = true;
};

// Windows naming: "COM" and a number other than 0, in any letter case, becomes "\\.\COM<n>", which also reaches
// ports 10 and above; the Unix-style "/dev/ttyS<m>" stands for port m + 1; any other text is used unchanged.
DeviceName windowsDeviceName(const QString &device);

// The name this system opens a port setting through: the Windows naming on Windows, the device path elsewhere.
DeviceName systemDeviceName(const QString &device);
