/*
 * Collects one embedded PNG per listed size into a single icon; both %1 take the same number.
 */
#include "app_icon.h"

#include <array>

QIcon applicationIcon() {
    static constexpr std::array sizes{16, 20, 24, 32, 40, 48, 128, 256};
    QIcon icon;
    for (const int size : sizes)
        icon.addFile(QStringLiteral(":/icons/hicolor/%1x%1/apps/distance-logger.png").arg(size), QSize(size, size));
    return icon;
}
