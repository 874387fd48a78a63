#pragma once

class QFileDialog;
class QWidget;

// The dialog that asks where a measurement file goes: titled "Save file as", proposing "vorn_data.csv", completing a
// name typed without an extension with ".csv", starting in a folder the user can write (startInWritableFolder).
QFileDialog *newMeasurementFileDialog(QWidget *parent);

// The dialog that asks which measurement file to open: titled "Open data file", showing the measurement files, or
// every file.
QFileDialog *newOpenMeasurementFileDialog(QWidget *parent);
