#pragma once

#include "app_windows.h"
#include "modal_driver.h"

#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

// Runs the port connection command as a user would: the settings dialog gets `device` typed in its port field and
// is ended with OK (or Cancel). Error boxes that open on the way are answered with OK and their texts collected.
inline QStringList runPortCommand(AppWindows &windows, const QString &device, bool ok = true) {
    QStringList errors;
    ModalDriver driver([&](QWidget *modal) {
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            errors.append(box->text());
            box->defaultButton()->click();
            return true;
        }
        if (ok)
            modal->findChild<QComboBox *>(QStringLiteral("ComComboBox1"))->setEditText(device);
        modal->findChild<QPushButton *>(ok ? QStringLiteral("Button1") : QStringLiteral("Button2"))->click();
        return true;
    });
    windows.in1<QPushButton>("Button1")->click();
    return errors;
}

// Lets a few polls of the recording engine pass.
inline void passTicks(AppWindows &windows, int ticks) {
    const quint64 before = windows.form1.session().ticks();
    QTRY_VERIFY(windows.form1.session().ticks() >= before + quint64(ticks));
}
