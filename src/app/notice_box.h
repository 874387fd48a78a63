#pragma once

#include <QMessageBox>

// A message the user should see without being stopped by it: not modal, so the readout, the chart and every command go
// on while it is open, and it deletes itself once closed.
QMessageBox *showNotice(QWidget *parent, QMessageBox::Icon icon, const QString &text, const QString &objectName);
