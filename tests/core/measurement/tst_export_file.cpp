/*
 * Checks the exact bytes of an exported measurement, and that a failed export leaves its folder as
 * it was. Each case works in a temporary folder of its own, calls writeMeasurementFile directly or
 * through writeExample, then compares the result, the file's contents and the folder's entries.
 * The entries include hidden files, so a left-over temporary file would fail the test.
 */
#include "export_example.h"

#include <QTemporaryDir>

#include <limits>

// What the export writes and the failures every platform shares; each platform's own failures have a test of their
// own.
class TestExportFile : public QObject {
    Q_OBJECT

private slots:
    void l0_data();
    void l0();
    void fileBytes_data();
    void fileBytes();
    void replacesExistingFile();
    void creationFailures_data();
    void creationFailures();
    void emptyNameIsInvalid();
};

// L0 pads to two digits but does not cut longer numbers. 65535 is the largest value its quint16
// argument can hold.
void TestExportFile::l0_data() {
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("0") << 0 << QStringLiteral("00");
    QTest::newRow("5") << 5 << QStringLiteral("05");
    QTest::newRow("9") << 9 << QStringLiteral("09");
    QTest::newRow("10") << 10 << QStringLiteral("10");
    QTest::newRow("59") << 59 << QStringLiteral("59");
    QTest::newRow("100 not truncated") << 100 << QStringLiteral("100");
    QTest::newRow("65535") << 65535 << QStringLiteral("65535");
}

void TestExportFile::l0() {
    QFETCH(int, value);
    QFETCH(QString, text);

    QCOMPARE(L0(quint16(value)), text);
}

void TestExportFile::fileBytes_data() {
    QTest::addColumn<ClockTime>("start");
    QTest::addColumn<ClockTime>("end");
    QTest::addColumn<QList<qint32>>("times");
    QTest::addColumn<QList<qint32>>("distances");
    QTest::addColumn<QByteArray>("bytes");

    // Without samples the file still has both clock lines and the column header.
    QTest::newRow("no samples") << exampleStart << exampleEnd << QList<qint32>() << QList<qint32>()
                                << exampleClock + header;
    QTest::newRow("three samples") << exampleStart << exampleEnd << exampleTimes << exampleDistances << exampleBytes;
    // Rows are numbered from 1, with a blank after the first semicolon and none after the second.
    // The extreme values must come out in full, with no sign lost.
    QTest::newRow("negative and extreme values")
        << exampleStart << exampleEnd << QList<qint32>{-1, 0, std::numeric_limits<qint32>::min(), 2147483647}
        << QList<qint32>{-5, 0, 2147483647, std::numeric_limits<qint32>::min()}
        << exampleClock + header +
               QByteArrayLiteral("1; -1;-5\r\n2; 0;0\r\n3; -2147483648;2147483647\r\n4; 2147483647;-2147483648\r\n");
    // Hours, minutes and seconds get two digits, but the fourth clock field is written as it is: 4
    // stays "4" and 0 stays "0".
    QTest::newRow("single-digit clock fields and midnight")
        << ClockTime{7, 3, 9, 4} << ClockTime{0, 0, 0, 0} << QList<qint32>() << QList<qint32>()
        << QByteArrayLiteral("Start time:07:03:09:4\r\nEnd time:00:00:00:0\r\n") + header;
    // The start is later in the day than the end; both are written as given, without being
    // compared or swapped.
    QTest::newRow("two-digit clock fields")
        << ClockTime{23, 59, 59, 99} << ClockTime{12, 10, 45, 45} << QList<qint32>() << QList<qint32>()
        << QByteArrayLiteral("Start time:23:59:59:99\r\nEnd time:12:10:45:45\r\n") + header;
}

void TestExportFile::fileBytes() {
    QFETCH(ClockTime, start);
    QFETCH(ClockTime, end);
    QFETCH(QList<qint32>, times);
    QFETCH(QList<qint32>, distances);
    QFETCH(QByteArray, bytes);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("vorn_data.csv"));
    const ExportResult result = writeMeasurementFile(path, start, end, times, distances);
    QVERIFY2(result.ok(), qPrintable(result.message));
    QCOMPARE(result.code, 0);
    QVERIFY(result.message.isEmpty());
    QCOMPARE(contents(path), bytes);
    // The target must be the only entry, so nothing used during the save may stay behind.
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("vorn_data.csv")});
}

void TestExportFile::replacesExistingFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.csv"));
    // The old file is far longer than the new one. If it were overwritten without being cut or
    // replaced, a tail of "x" would remain.
    createFile(path, QByteArray(10000, 'x'));

    const ExportResult result = writeExample(path);
    QVERIFY2(result.ok(), qPrintable(result.message));
    QCOMPARE(contents(path), exampleBytes);
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("data.csv")});
}

void TestExportFile::creationFailures_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");

    const QString invalidFilename = QStringLiteral("Invalid filename");
    // The names are relative to the test's folder. A missing parent folder is an error and is not
    // created, and 300 characters are more than common file systems allow in one name.
    QTest::newRow("missing folder") << QStringLiteral("missing/data.csv") << 3 << invalidFilename;
    QTest::newRow("file as folder") << QStringLiteral("plain.txt/data.csv") << 3 << invalidFilename;
    QTest::newRow("name too long") << QString(300, QLatin1Char('a')) << 3 << invalidFilename;
    QTest::newRow("folder as file") << QStringLiteral("folder") << 5 << QStringLiteral("Access denied");
}

void TestExportFile::creationFailures() {
    QFETCH(QString, name);
    QFETCH(int, code);
    QFETCH(QString, message);

    QTemporaryDir dir;
    createFile(dir.filePath(QStringLiteral("plain.txt")), QByteArrayLiteral("plain\n"));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    // Taken after the fixtures are made, so the later comparison shows only what the failed export
    // changed.
    const QStringList before = entries(dir.path());

    const ExportResult result = writeExample(dir.filePath(name));
    QCOMPARE(result.code, code);
    QCOMPARE(result.message, message);
    QCOMPARE(entries(dir.path()), before);
    // Comparing entries looks at names alone; this catches a folder replaced by a file of the same
    // name.
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("folder"))).isDir());
    QCOMPARE(contents(dir.filePath(QStringLiteral("plain.txt"))), QByteArrayLiteral("plain\n"));
}

void TestExportFile::emptyNameIsInvalid() {
    // The empty name is passed directly, because joined to the temporary folder it would name that
    // folder and be a different case.
    const ExportResult result = writeExample(QString());
    QCOMPARE(result.code, 3);
    QCOMPARE(result.message, QStringLiteral("Invalid filename"));
}

// Runs with a QCoreApplication and no GUI, so the test needs no display.
QTEST_GUILESS_MAIN(TestExportFile)
#include "tst_export_file.moc"
