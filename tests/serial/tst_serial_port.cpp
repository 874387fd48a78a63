#include "command_error.h"
#include "device_watch.h"
#include "port_probe.h"
#include "pty_device.h"
#include "replug_device.h"
#include "timer_turns.h"
#include "tserialport.h"

#include <QFileInfo>
#include <QSerialPort>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// The message a failing call throws, or an empty text when it does not throw.
QString failureOf(const std::function<void()> &call) {
    try {
        call();
    } catch (const CommandError &error) {
        return error.message();
    }
    return {};
}

// A short period between checks for a lost device, so that many checks pass quickly.
constexpr int checkMs = 20;

DeviceWatch *watchOf(TSerialPort &port) {
    auto *watch = port.findChild<DeviceWatch *>();
    watch->setPeriod(checkMs);
    return watch;
}

// Lets the watch check for the device this many times.
void passChecks(DeviceWatch *watch, int checks) {
    QSignalSpy spy(watch->findChild<QTimer *>(), &QTimer::timeout);
    QTRY_VERIFY(spy.count() >= checks);
}

// How the user ends the wait for a lost device. A program without windows has no setup dialog, and its setup command
// ends the wait all the same.
enum class WaitEnding { stopWaiting, close, setupWithoutDialog };

// The system as the test tells it: ports are where the file system has them, and the USB identities are set by hand.
class FakeProbe : public PortProbe {
public:
    QList<ListedPort> listed;

    QList<ListedPort> usbPorts() const override { return listed; }
    QString location(const QString &device) const override { return QFileInfo(device).canonicalFilePath(); }
};

} // namespace

class TestSerialPort : public QObject {
    Q_OBJECT
private slots:
    void startsClosedWithLineDefaults();
    void opensWithLineSettings_data();
    void opensWithLineSettings();
    void readReturnsEveryWaitingByteUnchanged();
    void emptyPollNeverWaitsOrReportsErrors();
    void unreadBytesHoldTheDeviceBackAndComeInOrder();
    void openOnOpenPortKeepsIt();
    void reopenDiscardsWhatArrivedMeanwhile();
    void openFailureNamesDevice_data();
    void openFailureNamesDevice();
    void portIsExclusiveUntilDestroyed();
    void failedOpenLeavesThePortFree();
    void readOnClosedPortFails();
    void unplugClosesPortOnceAndReopens();
    void lostDeviceIsTakenBack_data();
    void lostDeviceIsTakenBack();
    void userEndsTheWait_data();
    void userEndsTheWait();
    void deviceComesBackUnderANewName();
};

void TestSerialPort::startsClosedWithLineDefaults() {
    const TSerialPort port;
    QVERIFY(!port.Active());
    QVERIFY(!port.DataAvailable());
    QCOMPARE(port.Device, QStringLiteral("/dev/ttyUSB0"));
    QCOMPARE(port.BaudRate, TBaudRate::br115200);
    QCOMPARE(port.DataBits, TDataBits::db8bits);
    QCOMPARE(port.Parity, TParity::pNone);
    QCOMPARE(port.StopBits, TStopBits::sbOne);
    QCOMPARE(port.FlowControl, TFlowControl::fcHardware);
    QVERIFY(!TSerialPort::RcvLineCRLF);
}

void TestSerialPort::opensWithLineSettings_data() {
    QTest::addColumn<TBaudRate>("baudRate");
    QTest::addColumn<TDataBits>("dataBits");
    QTest::addColumn<TParity>("parity");
    QTest::addColumn<TStopBits>("stopBits");
    QTest::addColumn<TFlowControl>("flowControl");
    QTest::addColumn<speed_t>("speed"); // 0: a rate termios has no constant for
    QTest::addColumn<bool>("twoStopBits");
    QTest::addColumn<bool>("rtsCts");
    QTest::addColumn<bool>("xonXoff");

    QTest::newRow("start values") << TBaudRate::br115200 << TDataBits::db8bits << TParity::pNone << TStopBits::sbOne
                                  << TFlowControl::fcHardware << speed_t(B115200) << false << true << false;
    QTest::newRow("9600 7E2 XON/XOFF") << TBaudRate::br__9600 << TDataBits::db7bits << TParity::pEven
                                       << TStopBits::sbTwo << TFlowControl::fcXonXoff << speed_t(B9600) << true << false
                                       << true;
    QTest::newRow("110 5 bits mark 1.5") << TBaudRate::br___110 << TDataBits::db5bits << TParity::pMark
                                         << TStopBits::sbOneAndHalf << TFlowControl::fcNone << speed_t(B110) << true
                                         << false << false;
    QTest::newRow("921600 6 bits space") << TBaudRate::br921600 << TDataBits::db6bits << TParity::pSpace
                                         << TStopBits::sbOne << TFlowControl::fcNone << speed_t(B921600) << false
                                         << false << false;
    QTest::newRow("rate without termios constant")
        << TBaudRate::br_14400 << TDataBits::db8bits << TParity::pOdd << TStopBits::sbOne << TFlowControl::fcHardware
        << speed_t(0) << false << true << false;
}

void TestSerialPort::opensWithLineSettings() {
    QFETCH(TBaudRate, baudRate);
    QFETCH(TDataBits, dataBits);
    QFETCH(TParity, parity);
    QFETCH(TStopBits, stopBits);
    QFETCH(TFlowControl, flowControl);
    QFETCH(speed_t, speed);
    QFETCH(bool, twoStopBits);
    QFETCH(bool, rtsCts);
    QFETCH(bool, xonXoff);

    PtyDevice device;
    QVERIFY(device.isValid());
    TSerialPort port;
    port.Device = device.path();
    port.BaudRate = baudRate;
    port.DataBits = dataBits;
    port.Parity = parity;
    port.StopBits = stopBits;
    port.FlowControl = flowControl;
    port.Open();
    QVERIFY(port.Active());

    // Character size and parity do not show here: a pseudo-terminal always carries 8 bits without parity and refuses
    // some of them outright, which is how these rows show that a refused setting leaves the port open.
    const termios line = device.lineSettings();
    if (speed != 0)
        QCOMPARE(cfgetispeed(&line), speed);
    QCOMPARE(bool(line.c_cflag & CSTOPB), twoStopBits);
    QCOMPARE(bool(line.c_cflag & CRTSCTS), rtsCts);
    QCOMPARE(bool(line.c_iflag & IXON), xonXoff);
    QCOMPARE(bool(line.c_iflag & IXOFF), xonXoff);
    QVERIFY(!(line.c_lflag & ICANON));
}

void TestSerialPort::readReturnsEveryWaitingByteUnchanged() {
    PtyDevice device;
    TSerialPort port;
    port.Device = device.path();
    port.Open();

    // Two frames between two polls, with line ends, a null byte and bytes above 127 that must not be decoded.
    const QByteArray sent = QByteArray("YY1234T5678E\r\nYY1235T5779E", 26) + QByteArray("\x00\x80\xff\xe9\n", 5);
    QCOMPARE(device.write(sent), sent.size());
    QTRY_COMPARE(port.bytesWaiting(), sent.size());

    QVERIFY(port.DataAvailable());
    QCOMPARE(port.ReadData(), sent);
    QVERIFY(!port.DataAvailable());
    QCOMPARE(port.ReadData(), QByteArray());

    // A frame still arriving at a poll comes back split over two reads.
    device.write("YY12");
    QTRY_VERIFY(port.DataAvailable());
    QCOMPARE(port.ReadData(), QByteArray("YY12"));
    device.write("T99E");
    QTRY_VERIFY(port.DataAvailable());
    QCOMPARE(port.ReadData(), QByteArray("T99E"));
}

void TestSerialPort::emptyPollNeverWaitsOrReportsErrors() {
    PtyDevice device;
    TSerialPort port;
    port.Device = device.path();
    port.Open();
    QSignalSpy lost(&port, &TSerialPort::deviceLost);

    for (int i = 0; i < 1000; ++i) {
        QVERIFY(!port.DataAvailable());
        QVERIFY(port.ReadData().isEmpty());
    }
    QVERIFY(passTimerTurns(1, 20));
    QCOMPARE(lost.count(), 0);
    QVERIFY(port.Active());
}

// Nobody reads for a while: the port holds what its limit allows and the device is held back with the rest; once the
// reader reads again, every byte comes, once and in order.
void TestSerialPort::unreadBytesHoldTheDeviceBackAndComeInOrder() {
    PtyDevice device;
    TSerialPort port;
    port.Device = device.path();
    port.Open();
    QByteArray sent(3 * TSerialPort::ReadBufferBytes, Qt::Uninitialized);
    for (qsizetype i = 0; i < sent.size(); ++i)
        sent[i] = char(i % 251);

    qsizetype written = 0;
    const auto sendMore = [&] { written += device.write(sent.sliced(written)); };
    QVERIFY(QTest::qWaitFor([&] {
        sendMore();
        return port.bytesWaiting() == TSerialPort::ReadBufferBytes;
    }));
    QVERIFY(passTimerTurns(1, 20));
    sendMore();
    QCOMPARE(port.bytesWaiting(), TSerialPort::ReadBufferBytes);
    QVERIFY2(written < sent.size(), "the device was not held back");

    QByteArray received;
    qint64 mostWaiting = 0;
    QVERIFY(QTest::qWaitFor([&] {
        sendMore();
        mostWaiting = std::max(mostWaiting, port.bytesWaiting());
        received += port.ReadData();
        return received.size() >= sent.size();
    }));
    QCOMPARE(received.size(), sent.size());
    QVERIFY(received == sent);
    QVERIFY(mostWaiting <= TSerialPort::ReadBufferBytes);
}

void TestSerialPort::openOnOpenPortKeepsIt() {
    PtyDevice device;
    TSerialPort port;
    port.Device = device.path();
    port.Open();
    device.write("YY1T2E");
    QTRY_VERIFY(port.DataAvailable());

    QSignalSpy opened(&port, &TSerialPort::opened);
    QSignalSpy closed(&port, &TSerialPort::closed);
    port.Device = QStringLiteral("/dev/no-such-port");
    port.Open();
    QCOMPARE(opened.count(), 0);
    QCOMPARE(closed.count(), 0);
    QCOMPARE(port.ReadData(), QByteArray("YY1T2E"));
}

void TestSerialPort::reopenDiscardsWhatArrivedMeanwhile() {
    PtyDevice device;
    TSerialPort port;
    port.Device = device.path();
    port.Open();
    device.write("unread");
    QTRY_VERIFY(port.DataAvailable());

    port.Close();
    QVERIFY(!port.Active());
    QVERIFY(!port.DataAvailable());
    device.write("sent while closed");
    port.Open();
    device.write("fresh");
    // Had anything older survived, it would come first.
    QTRY_VERIFY(port.DataAvailable());
    QCOMPARE(port.ReadData(), QByteArray("fresh"));
}

void TestSerialPort::openFailureNamesDevice_data() {
    QTest::addColumn<QString>("device");

    QTest::newRow("missing") << QStringLiteral("/dev/no-such-port");
    QTest::newRow("empty") << QString();
    QTest::newRow("not a terminal") << QStringLiteral("/dev/null");
    QTest::newRow("Windows name") << QStringLiteral("COM1");
}

void TestSerialPort::openFailureNamesDevice() {
    QFETCH(QString, device);

    TSerialPort port;
    port.Device = device;
    QCOMPARE(failureOf([&] { port.Open(); }), QStringLiteral("Could not open device ") + device);
    QVERIFY(!port.Active());
    QVERIFY(!port.DataAvailable());
}

void TestSerialPort::portIsExclusiveUntilDestroyed() {
    PtyDevice device;
    TSerialPort second;
    second.Device = device.path();
    {
        TSerialPort first;
        first.Device = device.path();
        first.Open();
        QCOMPARE(failureOf([&] { second.Open(); }), QStringLiteral("Could not open device ") + device.path());
        QVERIFY(!second.Active());
    }
    second.Open();
    QVERIFY(second.Active());
}

// Nothing of a try that failed holds the port: the next try, at once, opens it.
void TestSerialPort::failedOpenLeavesThePortFree() {
    PtyDevice device;
    TSerialPort port;
    port.Device = device.path();
    for (int attempt = 0; attempt < 20; ++attempt) {
        {
            QSerialPort holder(device.path());
            QVERIFY(holder.open(QIODevice::ReadWrite));
            QCOMPARE(failureOf([&] { port.Open(); }), QStringLiteral("Could not open device ") + device.path());
        }
        port.Open();
        QVERIFY(port.Active());
        port.Close();
    }
}

void TestSerialPort::readOnClosedPortFails() {
    TSerialPort port;
    QCOMPARE(failureOf([&] { port.ReadData(); }), QStringLiteral("ComPort error: can not read from a closed port."));
}

void TestSerialPort::unplugClosesPortOnceAndReopens() {
    auto device = std::make_unique<PtyDevice>();
    const QString path = device->path();
    TSerialPort port;
    port.Device = path;
    port.Open();
    QSignalSpy lost(&port, &TSerialPort::deviceLost);

    device->closeMaster();
    QTRY_COMPARE(lost.count(), 1);
    QCOMPARE(lost.first().first().toString(), path);
    QVERIFY(port.waitingForDevice());
    QVERIFY(!port.Active());
    QVERIFY(!port.DataAvailable());

    // The device keeps failing once it is gone: each failure must not be another report of the loss.
    QVERIFY(passTimerTurns(1, 200));
    QCOMPARE(lost.count(), 1);

    device = std::make_unique<PtyDevice>();
    port.Device = device->path();
    port.Open();
    QVERIFY(port.Active());
    QVERIFY(!port.waitingForDevice());
    device->write("YY5T200E");
    QTRY_VERIFY(port.DataAvailable());
    QCOMPARE(port.ReadData(), QByteArray("YY5T200E"));
}

void TestSerialPort::lostDeviceIsTakenBack_data() {
    QTest::addColumn<int>("absentChecks");
    QTest::addColumn<int>("losses");

    QTest::newRow("back before the first check") << 0 << 1;
    // Twenty checks are ten seconds at the real period.
    QTest::newRow("back after twenty checks") << 20 << 1;
    QTest::newRow("lost twice in a row") << 2 << 2;
}

// The device is given by a link that follows it, and has no USB identity: the link is what is looked for.
void TestSerialPort::lostDeviceIsTakenBack() {
    QFETCH(int, absentChecks);
    QFETCH(int, losses);

    QTemporaryDir folder;
    ReplugDevice device(folder.filePath(QStringLiteral("usb-device-if00")));
    QVERIFY(device.isPlugged());
    TSerialPort port;
    DeviceWatch *watch = watchOf(port);
    port.Device = device.path();
    port.BaudRate = TBaudRate::br__9600;
    port.Open();
    QSignalSpy lost(&port, &TSerialPort::deviceLost);
    QSignalSpy back(&port, &TSerialPort::deviceBack);
    QSignalSpy opened(&port, &TSerialPort::opened);

    for (int loss = 1; loss <= losses; ++loss) {
        device.unplug();
        QTRY_COMPARE(lost.count(), loss);
        QCOMPARE(lost.last().first().toString(), device.path());
        QVERIFY(!port.Active());
        QVERIFY(port.waitingForDevice());
        passChecks(watch, absentChecks);
        QVERIFY(!port.Active());

        device.plugIn();
        QTRY_COMPARE(back.count(), loss);
        QCOMPARE(back.last().first().toString(), device.path());
        QVERIFY(port.Active());
        QVERIFY(!port.waitingForDevice());
        QCOMPARE(port.Device, device.path());
        // Opened again with the settings in force, not with defaults.
        const termios line = device.line().lineSettings();
        QCOMPARE(cfgetispeed(&line), speed_t(B9600));
        const QByteArray frame = "YY1" + QByteArray::number(loss) + "T200E";
        device.write(frame);
        QTRY_VERIFY(port.DataAvailable());
        QCOMPARE(port.ReadData(), frame);
    }
    QCOMPARE(opened.count(), losses);
    QCOMPARE(lost.count(), losses);
}

void TestSerialPort::userEndsTheWait_data() {
    QTest::addColumn<WaitEnding>("ending");

    QTest::newRow("stop waiting") << WaitEnding::stopWaiting;
    QTest::newRow("close") << WaitEnding::close;
    QTest::newRow("setup command without a dialog") << WaitEnding::setupWithoutDialog;
}

void TestSerialPort::userEndsTheWait() {
    QFETCH(WaitEnding, ending);

    QTemporaryDir folder;
    ReplugDevice device(folder.filePath(QStringLiteral("device")));
    TSerialPort port;
    DeviceWatch *watch = watchOf(port);
    port.Device = device.path();
    port.Open();
    QSignalSpy lost(&port, &TSerialPort::deviceLost);
    device.unplug();
    QTRY_COMPARE(lost.count(), 1);
    passChecks(watch, 2);

    switch (ending) {
    case WaitEnding::stopWaiting:
        port.stopWaitingForDevice();
        break;
    case WaitEnding::close:
        port.Close();
        break;
    case WaitEnding::setupWithoutDialog:
        port.ShowSetupDialog();
        break;
    }
    QVERIFY(!port.waitingForDevice());
    QCOMPARE(port.Device, device.path());
    QSignalSpy back(&port, &TSerialPort::deviceBack);
    device.plugIn();
    // Ten periods: a watch still running would have found the device several times over.
    QVERIFY(passTimerTurns(checkMs, 10));
    QCOMPARE(back.count(), 0);
    QVERIFY(!port.Active());
}

// A device known by its USB identity is found under whatever name it comes back with; another adapter of the same
// kind is not taken for it.
void TestSerialPort::deviceComesBackUnderANewName() {
    const UsbIdentity ours{0x0403, 0x6001, QStringLiteral("A9XK2C1"), QStringLiteral("00")};
    UsbIdentity another = ours;
    another.serialNumber = QStringLiteral("B7");

    auto first = std::make_unique<PtyDevice>();
    auto probe = std::make_unique<FakeProbe>();
    FakeProbe *system = probe.get();
    system->listed = {{first->path(), ours}};
    TSerialPort port(std::move(probe));
    DeviceWatch *watch = watchOf(port);
    port.Device = first->path();
    port.Open();
    QSignalSpy lost(&port, &TSerialPort::deviceLost);
    QSignalSpy back(&port, &TSerialPort::deviceBack);

    first->closeMaster();
    QTRY_COMPARE(lost.count(), 1);
    PtyDevice other;
    system->listed = {{other.path(), another}};
    passChecks(watch, 3);
    QVERIFY(!port.Active());

    PtyDevice returned;
    system->listed = {{other.path(), another}, {returned.path(), ours}};
    QTRY_COMPARE(back.count(), 1);
    QCOMPARE(back.first().first().toString(), returned.path());
    QCOMPARE(port.Device, returned.path());
    returned.write("YY7T300E");
    QTRY_VERIFY(port.DataAvailable());
    QCOMPARE(port.ReadData(), QByteArray("YY7T300E"));
}

QTEST_GUILESS_MAIN(TestSerialPort)
#include "tst_serial_port.moc"
