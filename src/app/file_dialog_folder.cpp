/*
 * Chooses the folder by comparing paths as text, without looking at the disk.
 */
#include "file_dialog_folder.h"

#include <QDir>

namespace {

bool sameFolder(const QString &a, const QString &b) {
    const auto normalised = [](const QString &folder) {
        QString path = QDir::cleanPath(QString(folder).replace(u'\\', u'/'));
        // cleanPath() keeps the slash of a drive's root, so "C:/" is cut to "C:" to match it
        // written without one; a lone "/" stays.
        if (path.size() > 1 && path.endsWith(u'/'))
            path.chop(1);
        return path;
    };
    return normalised(a).compare(normalised(b), Qt::CaseInsensitive) == 0;
}

} // namespace

QString writableStartFolder(const QString &proposed, bool proposedWritable, const QString &programFolder,
                            const QString &documents) {
    if (!proposedWritable || sameFolder(proposed, programFolder))
        return documents;
    return proposed;
}
