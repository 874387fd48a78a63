#pragma once

#include "app_windows.h"

#include <QDialog>
#include <QTest>

// The file of a save is written on a thread of its own, after the save command has returned.

// The progress dialog of the running save, shown or not yet; null when no save runs.
inline QDialog *saveProgress(AppWindows &windows) {
    return windows.form1.findChild<QDialog *>(QStringLiteral("SaveProgressDialog"));
}

// A save has ended, and told the window how, once its progress dialog is gone.
inline void waitForSaveEnd(AppWindows &windows) {
    QTRY_VERIFY(!saveProgress(windows));
}
