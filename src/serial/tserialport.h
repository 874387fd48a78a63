#pragma once

#include "serial_settings.h"

#include <QByteArray>
#include <QObject>
#include <QString>

class QSerialPort;

// The serial port the measuring device sits on. It only receives: the program polls it with DataAvailable and takes
// what waits with ReadData, on the user-interface thread.
class TSerialPort : public QObject, public SerialSettings {
    Q_OBJECT
public:
    // Reads return the waiting bytes as they came; no line splitting is offered.
    static constexpr bool RcvLineCRLF = false;

    // Bytes held for a reader that does not read: beyond this the port stops taking more and the handshake holds
    // the device back.
    static constexpr qint64 ReadBufferBytes = 1024 * 1024;

    explicit TSerialPort(QObject *parent = nullptr);
    ~TSerialPort() override;

    bool Active() const { return m_port != nullptr; }

    // Runs the port settings dialog; OK closes the port and takes the dialog's settings.
    void ShowSetupDialog();
    // Opens Device with the current settings, unless the port is open already. Throws CommandError when it cannot.
    void Open();
    void Close();
    // Never waits: only bytes the port has already received count.
    bool DataAvailable() const;
    // Every byte waiting at this moment, unchanged; empty when none waits. Throws CommandError on a closed port.
    QByteArray ReadData();

signals:
    // A port was opened or closed: bytes of one connection never belong to the next.
    void opened();
    void closed();
    // The open device went away; the port has been closed. Emitted once per loss.
    void deviceLost(const QString &message);

private:
    void applyLineSettings(QSerialPort &port) const;
    void watchForLoss(QSerialPort *port);
    void closeLostDevice();

    QSerialPort *m_port = nullptr;
    QString m_openDevice;
    // Tells one opening of the port from the next, so a loss reported for an earlier one closes nothing.
    quint64 m_session = 0;
};
