#pragma once

#include "app_windows.h"
#include "device_watch.h"
#include "tserialport.h"

#include <QMessageBox>

// What the windows show and do about a device that went away.
namespace LostDevice {

// Period of the checks for a lost device in tests: short, so that a device's return is seen at once.
constexpr int checkMs = 20;

inline TSerialPort *port(AppWindows &windows) {
    return windows.form1.findChild<TSerialPort *>(QStringLiteral("SerialPort1"));
}

inline void checkOften(AppWindows &windows) {
    port(windows)->findChild<DeviceWatch *>()->setPeriod(checkMs);
}

// The notice of a lost device while it is on screen; null otherwise.
inline QMessageBox *notice(AppWindows &windows) {
    for (QMessageBox *box : windows.form1.findChildren<QMessageBox *>(QStringLiteral("DeviceNotice"))) {
        if (box->isVisible())
            return box;
    }
    return nullptr;
}

inline int noticesShown(AppWindows &windows) {
    int shown = 0;
    for (QMessageBox *box : windows.form1.findChildren<QMessageBox *>()) {
        if (box->isVisible())
            ++shown;
    }
    return shown;
}

} // namespace LostDevice
