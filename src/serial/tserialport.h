#pragma once

#include "device_identity.h"
#include "serial_settings.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class ByteSource;
class DeviceWatch;
class PortProbe;
class PortThread;
class ReceiveWatcher;

// The serial port the measuring device sits on. It only receives: the program polls it with DataAvailable and takes
// what waits with ReadData, on the user-interface thread. While it is open, a receive watcher on a thread of its own
// takes what arrives, so that a poll only looks at memory and arrivals never wake the polling thread. When the open
// device goes away the port closes and waits for that device to come back, then opens again by itself with the same
// settings.
class TSerialPort : public QObject, public SerialSettings {
    Q_OBJECT
public:
    // Reads return the waiting bytes as they came; no line splitting is offered.
    static constexpr bool RcvLineCRLF = false;

    // Bytes held for a reader that does not read: beyond this the port stops taking more, the system's queue fills and
    // the handshake holds the device back.
    static constexpr qint64 ReadBufferBytes = 1024 * 1024;

    explicit TSerialPort(QObject *parent = nullptr);
    // Asks `probe` instead of the system which ports there are and who they are.
    TSerialPort(std::unique_ptr<PortProbe> probe, QObject *parent = nullptr);
    ~TSerialPort() override;

    bool Active() const { return m_port != nullptr; }

    // Asks the user for the port's settings, starting from `current`; nothing when the user keeps them as they are.
    using SetupDialog = std::function<std::optional<SerialSettings>(const SerialSettings &current)>;
    // The port shows no window of its own: a program with windows hands it their settings dialog.
    void setSetupDialog(SetupDialog dialog);
    // Runs the port settings dialog; OK closes the port and takes the dialog's settings. The user takes the port in
    // hand here, so waiting for a lost device ends, also in a program that has no dialog to show.
    void ShowSetupDialog();
    // Opens Device with the current settings, unless the port is open already. Throws CommandError when it cannot.
    void Open();
    // Closes the port, and ends waiting for a lost device.
    void Close();
    // Never waits: only bytes the port has already received count.
    bool DataAvailable() const;
    // How many received bytes wait for ReadData; 0 on a closed port.
    qint64 bytesWaiting() const;
    // Every byte waiting at this moment, unchanged; empty when none waits. Throws CommandError on a closed port.
    QByteArray ReadData();
    // The open port's received bytes, for a reader on another thread; null on a closed port. A port opened again has
    // a receiver of its own.
    std::shared_ptr<ByteSource> receiver() const;

    // True from the loss of the open device until it is back, or until the user ends the wait.
    bool waitingForDevice() const;
    void stopWaitingForDevice();

signals:
    // A port was opened or closed: bytes of one connection never belong to the next.
    void opened();
    void closed();
    // The open device, named by its port setting, went away: the port has been closed, and the device is waited
    // for. Emitted once per loss.
    void deviceLost(const QString &device);
    // The lost device is back and the port open again on `device`, which is Device now: a device known by its USB
    // identity may come back under another name.
    void deviceBack(const QString &device);
    // The wait for a lost device ended before it came back: the user ended it.
    void waitForDeviceEnded();

private:
    void closeLostDevice();
    void closePort();
    void reopenOn(const QString &device);

    std::unique_ptr<PortProbe> m_probe;
    SetupDialog m_setupDialog;
    DeviceWatch *m_watch;
    std::unique_ptr<PortThread> m_port;
    std::shared_ptr<ReceiveWatcher> m_received;
    KnownDevice m_openDevice;
    // Tells one opening of the port from the next, so a loss reported for an earlier one closes nothing.
    quint64 m_session = 0;
};
