/*
 * Chooses between the error box, a notice and silence from the way a save ended.
 */
#include "save_outcome.h"

#include "error_box.h"
#include "notice_box.h"

#include <QDir>

void reportSaveOutcome(QWidget *parent, const QString &path, const ExportResult &result) {
    if (result.ok())
        return;
    // Stays empty when the target was not touched; a cancelled save is then not mentioned, while a
    // failure shows its message alone.
    const QString changed =
        result.targetChanged
            ? QStringLiteral("The file %1 was being written in place: it no longer holds what it held before.")
                  .arg(QDir::toNativeSeparators(path))
            : QString();
    if (!result.cancelled)
        ErrorBox::report(changed.isEmpty() ? result.message : result.message % QLatin1String(".\n\n") % changed);
    else if (!changed.isEmpty())
        showNotice(parent, QMessageBox::Warning, QStringLiteral("The save was cancelled. ") + changed,
                   QStringLiteral("SaveCancelledNotice"));
}
