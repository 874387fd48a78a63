#include "tserialport.h"

#include "command_error.h"
#include "device_name.h"
#include "device_watch.h"
#include "port_probe.h"
#include "port_thread.h"
#include "receive_watcher.h"

#include <QSerialPort>

#include <chrono>
#include <memory>
#include <utility>

namespace {

// What the port fetches from the system ahead of its receive watcher: enough for the largest read it makes, little
// beside the watcher's own limit.
constexpr qint64 portBufferBytes = 32 * 1024;
// A port opens in milliseconds, a Bluetooth one once its device has answered, within seconds; one that takes longer
// is taken for one that does not answer. Closing ends at once, or after the driver gave up sending.
constexpr std::chrono::milliseconds openBound{5000};
constexpr std::chrono::milliseconds closeBound{2000};

QSerialPort::DataBits lineDataBits(TDataBits bits) {
    switch (bits) {
    case TDataBits::db5bits:
        return QSerialPort::Data5;
    case TDataBits::db6bits:
        return QSerialPort::Data6;
    case TDataBits::db7bits:
        return QSerialPort::Data7;
    case TDataBits::db8bits:
        break;
    }
    return QSerialPort::Data8;
}

QSerialPort::Parity lineParity(TParity parity) {
    switch (parity) {
    case TParity::pOdd:
        return QSerialPort::OddParity;
    case TParity::pEven:
        return QSerialPort::EvenParity;
    case TParity::pMark:
        return QSerialPort::MarkParity;
    case TParity::pSpace:
        return QSerialPort::SpaceParity;
    case TParity::pNone:
        break;
    }
    return QSerialPort::NoParity;
}

QSerialPort::StopBits lineStopBits(TStopBits stopBits) {
    switch (stopBits) {
    case TStopBits::sbOneAndHalf:
#ifdef Q_OS_WIN
        return QSerialPort::OneAndHalfStop;
#else
        // termios has no one and a half stop bits, and Qt would quietly send one. A UART with 5-bit characters sends
        // 1.5 when asked for 2; with longer characters 2 still satisfies a receiver that expects 1.5.
        return QSerialPort::TwoStop;
#endif
    case TStopBits::sbTwo:
        return QSerialPort::TwoStop;
    case TStopBits::sbOne:
        break;
    }
    return QSerialPort::OneStop;
}

QSerialPort::FlowControl lineFlowControl(TFlowControl flowControl) {
    switch (flowControl) {
    case TFlowControl::fcXonXoff:
        return QSerialPort::SoftwareControl;
    case TFlowControl::fcHardware:
        return QSerialPort::HardwareControl;
    case TFlowControl::fcNone:
        break;
    }
    return QSerialPort::NoFlowControl;
}

void applyLineSettings(QSerialPort &port, const SerialSettings &settings) {
    port.setBaudRate(listText(settings.BaudRate).toInt());
    port.setDataBits(lineDataBits(settings.DataBits));
    port.setParity(lineParity(settings.Parity));
    port.setStopBits(lineStopBits(settings.StopBits));
    port.setDataTerminalReady(true);
    // Qt refuses to drive RTS by hand once the hardware handshake owns it, so it is raised first.
    port.setRequestToSend(true);
    port.setFlowControl(lineFlowControl(settings.FlowControl));
}

} // namespace

TSerialPort::TSerialPort(QObject *parent) : TSerialPort(systemPortProbe(), parent) {}

TSerialPort::TSerialPort(std::unique_ptr<PortProbe> probe, QObject *parent)
    : QObject(parent), m_probe(std::move(probe)), m_watch(new DeviceWatch(*m_probe, this)) {
    connect(m_watch, &DeviceWatch::found, this, &TSerialPort::reopenOn);
}

TSerialPort::~TSerialPort() {
    Close();
}

void TSerialPort::setSetupDialog(SetupDialog dialog) {
    m_setupDialog = std::move(dialog);
}

void TSerialPort::ShowSetupDialog() {
    stopWaitingForDevice();
    if (!m_setupDialog)
        return;
    const std::optional<SerialSettings> chosen = m_setupDialog(*this);
    // A device lost while the dialog was open is the user's to deal with now, like one lost before.
    stopWaitingForDevice();
    if (!chosen)
        return;
    Close();
    static_cast<SerialSettings &>(*this) = *chosen;
}

void TSerialPort::Open() {
    if (m_port)
        return;
    const DeviceName name = systemDeviceName(Device);
    const QString failure = QStringLiteral("Could not open device ") + name.path;
    if (!name.opens || name.path.isEmpty())
        throw CommandError(failure);

    // Every try is a session of its own, so a loss that a failed try's port reported closes nothing.
    const quint64 session = ++m_session;
    auto received = std::make_shared<ReceiveWatcher>(ReadBufferBytes, this, [this, session] {
        if (m_port && m_session == session)
            closeLostDevice();
    });
    // Opened at Qt's plain defaults, which every driver takes; our settings follow once the port is open, so a
    // setting the driver refuses leaves the port open instead of failing the open. The settings are copied for the
    // port's thread: a port that does not answer leaves it running after this returns.
    const SerialSettings settings = *this;
    std::unique_ptr<PortThread> port =
        PortThread::open(name.path,
                         {
                             .open = [path = name.path, settings]() -> std::unique_ptr<QSerialPort> {
                                 auto opening = std::make_unique<QSerialPort>();
                                 opening->setPortName(path);
                                 opening->setReadBufferSize(portBufferBytes);
                                 if (!opening->open(QIODevice::ReadWrite))
                                     return nullptr;
                                 applyLineSettings(*opening, settings);
                                 opening->clear();
                                 return opening;
                             },
                             .watch = [received](QSerialPort &opened) { received->watch(opened); },
                             .close =
                                 [](QSerialPort &closing) {
                                     closing.clear();
                                     closing.setDataTerminalReady(false);
                                     if (closing.flowControl() != QSerialPort::HardwareControl)
                                         closing.setRequestToSend(false);
                                     closing.close();
                                 },
                         },
                         openBound, closeBound);
    if (!port) {
        received->forgetReader();
        throw CommandError(failure);
    }

    m_port = std::move(port);
    m_received = std::move(received);
    // Taken now: once the device is gone the system no longer tells who it was.
    m_openDevice = {Device, identityAt(m_probe->location(Device), m_probe->usbPorts())};
    m_watch->stop();
    emit opened();
}

void TSerialPort::closeLostDevice() {
    const KnownDevice lost = m_openDevice;
    closePort();
    m_watch->start(lost);
    emit deviceLost(lost.device);
}

// Opened through Open() like any opening, so the settings in force apply and opened() is told. A device that is there
// but does not open yet (its permissions still being set, another program holding it) is tried again at the next
// check.
void TSerialPort::reopenOn(const QString &device) {
    const QString chosen = Device;
    Device = device;
    try {
        Open();
    } catch (const CommandError &) {
        Device = chosen;
        return;
    }
    emit deviceBack(Device);
}

bool TSerialPort::waitingForDevice() const {
    return m_watch->isActive();
}

void TSerialPort::stopWaitingForDevice() {
    if (!m_watch->isActive())
        return;
    m_watch->stop();
    emit waitForDeviceEnded();
}

void TSerialPort::Close() {
    stopWaitingForDevice();
    closePort();
}

void TSerialPort::closePort() {
    if (!m_port)
        return;
    // Closing a vanished device fails in several ways; none of them is news any more. What was received and not read
    // goes with the connection.
    std::exchange(m_received, nullptr)->forgetReader();
    m_port.reset();
    emit closed();
}

bool TSerialPort::DataAvailable() const {
    return bytesWaiting() > 0;
}

qint64 TSerialPort::bytesWaiting() const {
    return m_received ? m_received->waiting() : 0;
}

std::shared_ptr<ByteSource> TSerialPort::receiver() const {
    return m_received;
}

QByteArray TSerialPort::ReadData() {
    if (!m_port)
        throw CommandError(QStringLiteral("ComPort error: can not read from a closed port."));
    return m_received->take();
}
