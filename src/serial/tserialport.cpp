#include "tserialport.h"

#include "bounded_port_calls.h"
#include "command_error.h"
#include "device_name.h"
#include "device_watch.h"
#include "port_list.h"
#include "port_probe.h"
#include "receive_queue.h"
#include "tcomsetupfrm.h"

#include <QApplication>
#include <QSerialPort>
#include <QWidget>

#include <chrono>
#include <memory>
#include <utility>

namespace {

// Bytes the system has received already transfer at once; the bound only guards against a driver that stalls.
constexpr int queuedTransferWaitMs = 100;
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

bool isDeviceLoss(QSerialPort::SerialPortError error) {
    return error == QSerialPort::ReadError || error == QSerialPort::ResourceError ||
           error == QSerialPort::PermissionError;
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

void TSerialPort::ShowSetupDialog() {
    stopWaitingForDevice();
    TComSetupFrm dialog(GetSerialPortNames());
    dialog.setSettings(*this);
    const auto *owner = qobject_cast<QWidget *>(parent());
    dialog.centreOver(owner ? owner->window() : QApplication::activeWindow());
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // A device lost while the dialog was open is the user's to deal with now, like one lost before.
    stopWaitingForDevice();
    if (!accepted)
        return;
    Close();
    static_cast<SerialSettings &>(*this) = dialog.settings();
}

void TSerialPort::Open() {
    if (m_port)
        return;
    const DeviceName name = systemDeviceName(Device);
    const QString failure = QStringLiteral("Could not open device ") + name.path;
    if (!name.opens || name.path.isEmpty())
        throw CommandError(failure);

    // Opened at Qt's plain defaults, which every driver takes; our settings follow once the port is open, so a
    // setting the driver refuses leaves the port open instead of failing the open. The settings are copied for the
    // opening thread: a port that does not answer leaves it running after this returns.
    const SerialSettings settings = *this;
    std::unique_ptr<QSerialPort> port = openWithinBound(
        name.path,
        [path = name.path, settings]() -> std::unique_ptr<QSerialPort> {
            auto opening = std::make_unique<QSerialPort>();
            opening->setPortName(path);
            opening->setReadBufferSize(ReadBufferBytes);
            if (!opening->open(QIODevice::ReadWrite))
                return nullptr;
            applyLineSettings(*opening, settings);
            opening->clear();
            return opening;
        },
        openBound);
    if (!port)
        throw CommandError(failure);

    port->setParent(this);
    m_port = port.release();
    // Taken now: once the device is gone the system no longer tells who it was.
    m_openDevice = {Device, identityAt(m_probe->location(Device), m_probe->usbPorts())};
    ++m_session;
    watchForLoss(m_port);
    m_watch->stop();
    emit opened();
}

void TSerialPort::watchForLoss(QSerialPort *port) {
    // Errors from the settings just applied are behind us; from here on a read or resource error means the device is
    // gone. It then keeps failing, so one report is enough. The port is closed from the event loop, not from inside
    // QSerialPort's own error emission, and only if it is still the port that failed.
    const quint64 session = m_session;
    connect(port, &QSerialPort::errorOccurred, this, [this, port, session](QSerialPort::SerialPortError error) {
        if (!isDeviceLoss(error))
            return;
        disconnect(port, &QSerialPort::errorOccurred, this, nullptr);
        QMetaObject::invokeMethod(
            this,
            [this, session] {
                if (m_port && m_session == session)
                    closeLostDevice();
            },
            Qt::QueuedConnection);
    });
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
    std::unique_ptr<QSerialPort> port(std::exchange(m_port, nullptr));
    // Closing a vanished device fails in several ways; none of them is news any more.
    disconnect(port.get(), nullptr, this, nullptr);
    port->setParent(nullptr);
    closeWithinBound(
        systemDeviceName(m_openDevice.device).path, std::move(port),
        [](QSerialPort &closing) {
            closing.clear();
            closing.setDataTerminalReady(false);
            if (closing.flowControl() != QSerialPort::HardwareControl)
                closing.setRequestToSend(false);
            closing.close();
        },
        closeBound);
    emit closed();
}

bool TSerialPort::DataAvailable() const {
    // Bytes reach the port's buffer through the event loop, which runs between polls; where the port would leave them
    // with the system, the system's queue counts too.
    return m_port && (m_port->bytesAvailable() > 0 || bytesHeldBySystem(*m_port) > 0);
}

QByteArray TSerialPort::ReadData() {
    if (!m_port)
        throw CommandError(QStringLiteral("ComPort error: can not read from a closed port."));
    // readAll() takes a 16 KiB block for every read, however few bytes wait; at one read a millisecond the heap grows
    // and shrinks by it each time, page faults and all.
    QByteArray chunk = m_port->read(m_port->bytesAvailable());
    if (bytesHeldBySystem(*m_port) > 0) {
        // Reading lets the port fetch from the system again; the wait covers only the transfer of bytes received
        // already. Should it run out, they come with the next poll.
        m_port->waitForReadyRead(queuedTransferWaitMs);
        chunk += m_port->read(m_port->bytesAvailable());
    }
    return chunk;
}
