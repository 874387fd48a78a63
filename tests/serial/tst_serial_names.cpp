/*
 * Checks two text conversions by table: device names into the paths Windows opens, and list texts
 * into serial settings. Each test method runs once per row of its _data partner and fetches the
 * columns by name, so names and types have to agree between the two. The second test looks up one
 * text as a bit rate, as stop bits and as flow control, which shows that a text counts only for
 * the setting it belongs to.
 */
#include "device_name.h"
#include "serial_settings.h"

#include <QTest>

class TestSerialNames : public QObject {
    Q_OBJECT
private slots:
    void windowsNames_data();
    void windowsNames();
    void listTextLookup_data();
    void listTextLookup();
};

void TestSerialNames::windowsNames_data() {
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("path");
    // False is expected only for names that start like /dev/ttyS but carry no usable number. Other
    // names that are not converted keep their text and still count as ones to open.
    QTest::addColumn<bool>("opens");

    const QString com = QStringLiteral("\\\\.\\COM");
    QTest::newRow("COM1") << QStringLiteral("COM1") << com + u'1' << true;
    QTest::newRow("lower case") << QStringLiteral("com4") << com + u'4' << true;
    QTest::newRow("mixed case, two digits") << QStringLiteral("cOm12") << com + QStringLiteral("12") << true;
    // The digits are read as a number and written anew, so 007 becomes 7.
    QTest::newRow("leading zeros") << QStringLiteral("COM007") << com + u'7' << true;
    // Port numbers start at 1, so 0 is not converted.
    QTest::newRow("COM0 unchanged") << QStringLiteral("COM0") << QStringLiteral("COM0") << true;
    QTest::newRow("COM alone unchanged") << QStringLiteral("COM") << QStringLiteral("COM") << true;
    QTest::newRow("trailing blank unchanged") << QStringLiteral("COM4 ") << QStringLiteral("COM4 ") << true;
    QTest::newRow("sign unchanged") << QStringLiteral("COM-1") << QStringLiteral("COM-1") << true;
    // Twenty nines exceed even an unsigned 64-bit number; the name has to stay whole and not wrap
    // round to some other port.
    QTest::newRow("overflow unchanged") << QStringLiteral("COM99999999999999999999")
                                        << QStringLiteral("COM99999999999999999999") << true;
    // ttyS names count from 0 and COM names from 1, so the number grows by one: ttyS0 gives COM1
    // and ttyS9 gives COM10.
    QTest::newRow("ttyS0 is port 1") << QStringLiteral("/dev/ttyS0") << com + u'1' << true;
    QTest::newRow("ttyS9 is port 10") << QStringLiteral("/DEV/TTYS9") << com + QStringLiteral("10") << true;
    QTest::newRow("ttys in any case") << QStringLiteral("/Dev/ttys3") << com + u'4' << true;
    QTest::newRow("ttyS without number") << QStringLiteral("/dev/ttyS") << QStringLiteral("/dev/ttyS") << false;
    QTest::newRow("ttyS with text") << QStringLiteral("/dev/ttyS1a") << QStringLiteral("/dev/ttyS1a") << false;
    QTest::newRow("other device unchanged") << QStringLiteral("/dev/ttyUSB0") << QStringLiteral("/dev/ttyUSB0") << true;
    // A name that already has the device prefix must not get a second one.
    QTest::newRow("device path unchanged") << QStringLiteral("\\\\.\\COM3") << QStringLiteral("\\\\.\\COM3") << true;
    QTest::newRow("empty unchanged") << QString() << QString() << true;
}

void TestSerialNames::windowsNames() {
    QFETCH(QString, device);
    QFETCH(QString, path);
    QFETCH(bool, opens);

    const DeviceName name = windowsDeviceName(device);
    QCOMPARE(name.path, path);
    QCOMPARE(name.opens, opens);
}

void TestSerialNames::listTextLookup_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("baudRate");
    QTest::addColumn<int>("stopBits");
    QTest::addColumn<int>("flowControl");

    // These have to equal the fallbacks listTextLookup passes, since a column expects them
    // wherever the text does not match.
    const int baudFallback = int(TBaudRate::br__9600);
    const int stopFallback = int(TStopBits::sbOne);
    const int flowFallback = int(TFlowControl::fcNone);
    QTest::newRow("HardWare") << QStringLiteral("HardWare") << baudFallback << stopFallback
                              << int(TFlowControl::fcHardware);
    QTest::newRow("hardware in lower case")
        << QStringLiteral("hardware") << baudFallback << stopFallback << int(TFlowControl::fcHardware);
    QTest::newRow("SOFTWARE") << QStringLiteral("SOFTWARE") << baudFallback << stopFallback
                              << int(TFlowControl::fcXonXoff);
    QTest::newRow("bit rate") << QStringLiteral("921600") << int(TBaudRate::br921600) << stopFallback << flowFallback;
    QTest::newRow("one and a half") << QStringLiteral("1.5") << baudFallback << int(TStopBits::sbOneAndHalf)
                                    << flowFallback;
    QTest::newRow("2 is a stop bit count only")
        << QStringLiteral("2") << baudFallback << int(TStopBits::sbTwo) << flowFallback;
    // The decimal sign is a point whatever the locale, so "1,5" is not taken for 1.5.
    QTest::newRow("decimal comma matches nothing")
        << QStringLiteral("1,5") << baudFallback << stopFallback << flowFallback;
    QTest::newRow("padded text matches nothing")
        << QStringLiteral(" 9600") << baudFallback << stopFallback << flowFallback;
    QTest::newRow("empty") << QString() << baudFallback << stopFallback << flowFallback;
}

void TestSerialNames::listTextLookup() {
    QFETCH(QString, text);
    QFETCH(int, baudRate);
    QFETCH(int, stopBits);
    QFETCH(int, flowControl);

    // The second argument sets the kind of value looked for and is also the result when nothing
    // matches. A row therefore proves a match only where it expects something other than the
    // fallback.
    QCOMPARE(int(valueOfListText(text, TBaudRate::br__9600)), baudRate);
    QCOMPARE(int(valueOfListText(text, TStopBits::sbOne)), stopBits);
    QCOMPARE(int(valueOfListText(text, TFlowControl::fcNone)), flowControl);
}

QTEST_GUILESS_MAIN(TestSerialNames)
#include "tst_serial_names.moc"
