/*
 * Lists a folder unsorted, drops the names without the suffix, then sorts what is left.
 */
#include "folder_names.h"

#include <algorithm>

QStringList folderNames(const QString &folder, QDir::Filters filters, QLatin1String suffix) {
#ifdef Q_OS_WIN
    constexpr Qt::CaseSensitivity nameCase = Qt::CaseInsensitive;
#else
    constexpr Qt::CaseSensitivity nameCase = Qt::CaseSensitive;
#endif
    QStringList names = QDir(folder).entryList(filters | QDir::NoDotAndDotDot, QDir::NoSort);
    names.removeIf([suffix](const QString &name) { return !name.endsWith(suffix, nameCase); });
    // Compares by code unit on every system, so "B" sorts before "a".
    std::sort(names.begin(), names.end());
    return names;
}
