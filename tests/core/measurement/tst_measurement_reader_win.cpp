#include "export_example.h"
#include "held_file_win.h"
#include "measurement_reader.h"

#include <QTemporaryDir>

// What only Windows puts at a path: device names in any folder, and files other programs hold open.
class TestMeasurementReaderWin : public QObject {
    Q_OBJECT

private slots:
    void refusesDeviceNames_data();
    void refusesDeviceNames();
    void readsFilesOthersWrite();
    void namesFilesOthersHoldAlone();
};

void TestMeasurementReaderWin::refusesDeviceNames_data() {
    QTest::addColumn<QString>("name");

    QTest::newRow("NUL") << QStringLiteral("NUL");
    QTest::newRow("con") << QStringLiteral("con");
    // Opening it would change its control lines under the program that records from it.
    QTest::newRow("serial port") << QStringLiteral("COM1");
}

void TestMeasurementReaderWin::refusesDeviceNames() {
    QFETCH(QString, name);

    QTemporaryDir dir;
    const MeasurementReadResult result = readMeasurementFile(dir.filePath(name));
    QCOMPARE(result.outcome, MeasurementReadResult::Outcome::Refused);
    QCOMPARE(result.message, QStringLiteral("Not a file: folders, devices and pipes cannot be opened"));
}

void TestMeasurementReaderWin::readsFilesOthersWrite() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.csv"));
    createFile(path, exampleBytes);
    // As a program writing the file holds it: others may read and write it.
    HeldFile writer(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
    QVERIFY(writer.held());
    const MeasurementReadResult result = readMeasurementFile(path);
    QVERIFY2(result.ok(), qPrintable(result.message));
    QCOMPARE(result.rows, 3);
}

void TestMeasurementReaderWin::namesFilesOthersHoldAlone() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.csv"));
    createFile(path, exampleBytes);
    HeldFile holder(path, GENERIC_READ, 0);
    QVERIFY(holder.held());
    const MeasurementReadResult result = readMeasurementFile(path);
    QCOMPARE(result.outcome, MeasurementReadResult::Outcome::Refused);
    QVERIFY2(result.message.startsWith(QStringLiteral("The file cannot be read: ")) &&
                 result.message.size() > QStringLiteral("The file cannot be read: ").size(),
             qPrintable(result.message));
}

QTEST_GUILESS_MAIN(TestMeasurementReaderWin)
#include "tst_measurement_reader_win.moc"
