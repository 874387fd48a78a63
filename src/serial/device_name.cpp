/*
 * Turns a port setting into the path it is opened through, and marks Unix-style names whose number
 * cannot be used as never opening.
 */
#include "device_name.h"

#include <limits>
#include <optional>

namespace {

// A whole number in plain decimal digits, nothing before or after it.
std::optional<qulonglong> wholeNumber(QStringView text) {
    if (text.isEmpty())
        return std::nullopt;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    bool ok = false;
    const qulonglong value = text.toULongLong(&ok);
    // Digits alone can still overflow 64 bits; such a text counts as no number.
    if (!ok)
        return std::nullopt;
    return value;
}

QString comPath(qulonglong number) {
    return QStringLiteral("\\\\.\\COM") + QString::number(number);
}

} // namespace

DeviceName windowsDeviceName(const QString &device) {
    const QLatin1String com("COM");
    const QLatin1String unixStyle("/DEV/TTYS");
    if (device.startsWith(com, Qt::CaseInsensitive)) {
        const auto number = wholeNumber(QStringView(device).mid(com.size()));
        // COM0 or COMX falls through to the last return, unchanged and still marked as opening.
        if (number && *number != 0)
            return {comPath(*number), true};
    } else if (device.startsWith(unixStyle, Qt::CaseInsensitive)) {
        const auto number = wholeNumber(QStringView(device).mid(unixStyle.size()));
        // The largest value is refused because adding 1 would wrap to 0; /dev/ttyS0 becomes COM1,
        // /dev/ttyS9 COM10.
        if (number && *number < std::numeric_limits<qulonglong>::max())
            return {comPath(*number + 1), true};
        return {device, false};
    }
    return {device, true};
}

DeviceName systemDeviceName(const QString &device) {
#ifdef Q_OS_WIN
    return windowsDeviceName(device);
#else
    return {device, true};
#endif
}
