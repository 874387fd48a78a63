#include "file_dialog_folder.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

// Qt reads a file's access rights on NTFS only while this counter is above zero; otherwise it counts every folder
// without the read-only attribute as writable, Program Files included.
extern Q_CORE_EXPORT int qt_ntfs_permission_lookup;

namespace {

bool userCanWrite(const QString &folder) {
    ++qt_ntfs_permission_lookup;
    const bool writable = QFileInfo(folder).isWritable();
    --qt_ntfs_permission_lookup;
    return writable;
}

} // namespace

void startInWritableFolder(QFileDialog &dialog) {
    const QString proposed = dialog.directory().absolutePath();
    dialog.setDirectory(writableStartFolder(proposed, userCanWrite(proposed), QCoreApplication::applicationDirPath(),
                                            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)));
}
