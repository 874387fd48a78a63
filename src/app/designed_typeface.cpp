/*
 * Puts the wanted faces into a font only if at least one of them is installed; otherwise the font
 * comes back unchanged.
 */
#include "designed_typeface.h"

#include <QFontDatabase>
#include <QStringList>

#include <algorithm>

QFont withDesignedTypeface(QFont font, std::initializer_list<QLatin1String> faces) {
    const QStringList installed = QFontDatabase::families();
    const bool anyInstalled = std::any_of(
        faces.begin(), faces.end(), [&](QLatin1String face) { return installed.contains(face, Qt::CaseInsensitive); });
    if (!anyInstalled)
        return font;
    // Missing faces stay in the list, since Qt passes over them in order.
    QStringList families;
    for (const QLatin1String face : faces)
        families.append(face);
    font.setFamilies(families);
    return font;
}
