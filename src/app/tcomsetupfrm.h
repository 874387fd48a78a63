#pragma once

#include "serial_settings.h"
#include "tserialport.h"
#include "ui_tcomsetupfrm.h"

#include <QDialog>
#include <QStringList>

// The port settings dialog: the port's name and its line settings, for one run of the serial port's setup command.
class TComSetupFrm : public QDialog, private Ui::TComSetupFrm {
    Q_OBJECT
public:
    explicit TComSetupFrm(const QStringList &portNames, QWidget *parent = nullptr);

    void setSettings(const SerialSettings &settings);
    // The port name as typed; each list's value by its text, with a fixed fallback for a text no value has.
    SerialSettings settings() const;
    // Centres the dialog over a window; with none it stays where the system puts it.
    void centreOver(const QWidget *window);

private:
    void placeRowsInClientArea();
};

// The dialog as the port's setup command shows it: filled with the current settings and the ports the system has now,
// centred over `owner`'s window, or over the active window while there is no owner.
TSerialPort::SetupDialog comSetupDialog(QWidget *owner);
