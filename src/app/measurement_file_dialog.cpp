/*
 * Builds the two file dialogs, one for saving and one for opening, and returns them configured but
 * not yet run. The caller runs the dialog and reads the chosen file.
 */
#include "measurement_file_dialog.h"

#include "file_dialog_folder.h"

#include <QFileDialog>

QFileDialog *newMeasurementFileDialog(QWidget *parent) {
    auto *dialog = new QFileDialog(parent, QStringLiteral("Save file as"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    // A save may name a file that does not exist yet; the open dialog below takes only existing
    // ones.
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setDefaultSuffix(QStringLiteral("csv"));
    // Before the name: a native dialog proposes the name in the folder it starts in.
    startInWritableFolder(*dialog);
    dialog->selectFile(QStringLiteral("vorn_data.csv"));
    return dialog;
}

QFileDialog *newOpenMeasurementFileDialog(QWidget *parent) {
    auto *dialog = new QFileDialog(parent, QStringLiteral("Open data file"));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilters({QStringLiteral("Measurement files (*.csv)"), QStringLiteral("All files (*)")});
    startInWritableFolder(*dialog);
    return dialog;
}
