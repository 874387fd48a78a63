#pragma once

#include <QPointer>
#include <QString>
#include <QTime>

class QMessageBox;
class QWidget;

// Tells the user that the device went away, and then that it is back or no longer waited for. A lost device is no
// fault of the program: the notice is a warning with OK alone, and it is not modal, so the recording, the chart and
// every window go on while it is open. There is never more than one; a loss while it is open takes it over.
class DeviceNotice {
public:
    explicit DeviceNotice(QWidget *parent) : m_parent(parent) {}

    // `recording` tells whether the recording was running when the device went: then it goes on by itself.
    void deviceLost(const QString &device, QTime at, bool recording);
    // Told in the notice while it is open; once the user has closed it there is nothing to take back.
    void deviceBack(const QString &device, QTime at);
    // The program stopped waiting for the lost device before it came back (the user stopped the recording or took
    // the port in hand): the notice no longer promises its return.
    void waitEnded();

    static QString lossText(const QString &device, QTime lostAt, bool recording);
    static QString returnText(const QString &lostDevice, QTime lostAt, const QString &device, QTime backAt);
    static QString waitEndedText(const QString &lostDevice, QTime lostAt);

private:
    QWidget *m_parent;
    QPointer<QMessageBox> m_box;
    QString m_lostDevice;
    QTime m_lostAt;
};
