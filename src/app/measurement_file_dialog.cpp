#include "measurement_file_dialog.h"

#include <QFileDialog>

QFileDialog *newMeasurementFileDialog(QWidget *parent) {
    auto *dialog = new QFileDialog(parent, QStringLiteral("Save file as"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setDefaultSuffix(QStringLiteral("csv"));
    dialog->selectFile(QStringLiteral("vorn_data.csv"));
    return dialog;
}
