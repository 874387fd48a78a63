#pragma once

#include "export_error.h"

#include <QString>

class QWidget;

// Tells the user how a save ended when there is something to tell: a failure in the error box, and a save that changed
// an existing file written in place before it failed or was cancelled.
void reportSaveOutcome(QWidget *parent, const QString &path, const ExportResult &result);
