// The serial library as a program without windows meets it: built and linked with Qt Core alone, run without a
// display, and with no settings dialog handed to the port.

#include "tserialport.h"

#include <QSignalSpy>
#include <QTest>

#if defined(QT_GUI_LIB) || defined(QT_WIDGETS_LIB)
#error "the serial library brings Qt Gui or Qt Widgets with it"
#endif

class TestSerialWithoutWindows : public QObject {
    Q_OBJECT
private slots:
    void setupCommandKeepsTheSettings();
};

void TestSerialWithoutWindows::setupCommandKeepsTheSettings() {
    TSerialPort port;
    port.Device = QStringLiteral("/dev/ttyACM3");
    port.BaudRate = TBaudRate::br__9600;
    port.DataBits = TDataBits::db7bits;
    port.Parity = TParity::pEven;
    port.StopBits = TStopBits::sbTwo;
    port.FlowControl = TFlowControl::fcXonXoff;
    QSignalSpy closed(&port, &TSerialPort::closed);

    port.ShowSetupDialog();

    QCOMPARE(port.Device, QStringLiteral("/dev/ttyACM3"));
    QCOMPARE(port.BaudRate, TBaudRate::br__9600);
    QCOMPARE(port.DataBits, TDataBits::db7bits);
    QCOMPARE(port.Parity, TParity::pEven);
    QCOMPARE(port.StopBits, TStopBits::sbTwo);
    QCOMPARE(port.FlowControl, TFlowControl::fcXonXoff);
    QVERIFY(!port.Active());
    QCOMPARE(closed.count(), 0);
}

QTEST_GUILESS_MAIN(TestSerialWithoutWindows)
#include "tst_serial_without_windows.moc"
