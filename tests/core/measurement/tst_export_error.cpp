/*
 * Checks the translation of a failed save into the code and message shown for it. An operating
 * system error number goes through exportErrorCode to a run-time code, and exportErrorMessage
 * turns that code into text. Where the system is not Windows, windowsErrorFromErrno comes first
 * and maps errno to a Windows error number, so both platforms share the later steps. The last
 * table follows that whole chain.
 */
#include "export_error.h"

#include <QTest>

#include <cerrno>

class TestExportError : public QObject {
    Q_OBJECT

private slots:
    void messages_data();
    void messages();
    void operatingSystemErrors_data();
    void operatingSystemErrors();
#ifndef Q_OS_WIN
    // These two slots exist only off Windows, under the same condition as their definitions below.
    void errnoValues_data();
    void errnoValues();
#endif
};

void TestExportError::messages_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");

    QTest::newRow("2") << 2 << QStringLiteral("File not found");
    QTest::newRow("3") << 3 << QStringLiteral("Invalid filename");
    QTest::newRow("4") << 4 << QStringLiteral("Too many open files");
    QTest::newRow("5") << 5 << QStringLiteral("Access denied");
    QTest::newRow("6") << 6 << QStringLiteral("Invalid file handle");
    QTest::newRow("15") << 15 << QStringLiteral("Invalid drive specified");
    QTest::newRow("100") << 100 << QStringLiteral("Read past end of file");
    QTest::newRow("101") << 101 << QStringLiteral("Disk Full");
    QTest::newRow("102") << 102 << QStringLiteral("File not assigned");
    QTest::newRow("103") << 103 << QStringLiteral("File not open");
    QTest::newRow("104") << 104 << QStringLiteral("File not open for input");
    QTest::newRow("105") << 105 << QStringLiteral("File not open for output");
    QTest::newRow("106") << 106 << QStringLiteral("Invalid input");
    // Codes without a text of their own show the number, padded with zeros to at least three
    // digits: 1 becomes 001, while 1921 keeps its four digits.
    QTest::newRow("one digit padded") << 1 << QStringLiteral("Unknown Run-Time error : 001");
    QTest::newRow("two digits padded") << 87 << QStringLiteral("Unknown Run-Time error : 087");
    QTest::newRow("three digits") << 150 << QStringLiteral("Unknown Run-Time error : 150");
    QTest::newRow("four digits unchanged") << 1921 << QStringLiteral("Unknown Run-Time error : 1921");
}

void TestExportError::messages() {
    QFETCH(int, code);
    QFETCH(QString, message);

    QCOMPARE(exportErrorMessage(code), message);
    // failure() must fill in the same message as the direct call, so that a result can be shown
    // without looking its code up again.
    const ExportResult result = ExportResult::failure(code);
    QVERIFY(!result.ok());
    QCOMPARE(result.code, code);
    QCOMPARE(result.message, message);
}

void TestExportError::operatingSystemErrors_data() {
    QTest::addColumn<int>("windowsError");
    QTest::addColumn<int>("code");

    // Several Windows errors fold into one code: 206 joins 3 as a bad name, and 32, 145 and 183
    // join 5 as access denied. Disk full, 112, becomes 101.
    QTest::newRow("file not found") << 2 << 2;
    QTest::newRow("path not found") << 3 << 3;
    QTest::newRow("access denied") << 5 << 5;
    QTest::newRow("name too long") << 206 << 3;
    QTest::newRow("sharing violation") << 32 << 5;
    QTest::newRow("folder not empty") << 145 << 5;
    QTest::newRow("already exists") << 183 << 5;
    QTest::newRow("disk full") << 112 << 101;
    // Device errors are moved up by 131: 19 gives 150, 21 gives 152 and 31 gives 162. The rows for
    // 18 and 33 lie outside that range and keep their numbers, so they guard its edges.
    QTest::newRow("below device errors") << 18 << 18;
    QTest::newRow("write protected") << 19 << 150;
    QTest::newRow("not ready") << 21 << 152;
    QTest::newRow("general failure") << 31 << 162;
    QTest::newRow("lock violation") << 33 << 33;
    // A number without a rule passes through unchanged, even though its meaning is close to code
    // 3.
    QTest::newRow("invalid name") << 123 << 123;
}

void TestExportError::operatingSystemErrors() {
    QFETCH(int, windowsError);
    QFETCH(int, code);

    QCOMPARE(exportErrorCode(windowsError), code);
}

#ifndef Q_OS_WIN
void TestExportError::errnoValues_data() {
    QTest::addColumn<int>("errnum");
    QTest::addColumn<int>("windowsError");
    QTest::addColumn<QString>("message");

    const QString accessDenied = QStringLiteral("Access denied");
    const QString invalidFilename = QStringLiteral("Invalid filename");
    // The errno names are used because their numbers differ between systems. The middle column is
    // the Windows number, not the final code: EBUSY goes to 32, then to 5, then to "Access
    // denied".
    QTest::newRow("EACCES") << EACCES << 5 << accessDenied;
    QTest::newRow("EPERM") << EPERM << 5 << accessDenied;
    QTest::newRow("EISDIR") << EISDIR << 5 << accessDenied;
    QTest::newRow("EBUSY") << EBUSY << 32 << accessDenied;
    QTest::newRow("ETXTBSY") << ETXTBSY << 32 << accessDenied;
    QTest::newRow("EEXIST") << EEXIST << 183 << accessDenied;
    QTest::newRow("ENOTEMPTY") << ENOTEMPTY << 145 << accessDenied;
    // A missing path maps to 3, not 2, so the user reads "Invalid filename" rather than "File not
    // found".
    QTest::newRow("ENOENT") << ENOENT << 3 << invalidFilename;
    QTest::newRow("ENOTDIR") << ENOTDIR << 3 << invalidFilename;
    QTest::newRow("ELOOP") << ELOOP << 3 << invalidFilename;
    QTest::newRow("ENAMETOOLONG") << ENAMETOOLONG << 206 << invalidFilename;
    QTest::newRow("ENOSPC") << ENOSPC << 112 << QStringLiteral("Disk Full");
    // A used-up quota is kept apart from a full disk: 1295 has no rule and no text, so the number
    // itself is shown.
    QTest::newRow("EDQUOT") << EDQUOT << 1295 << QStringLiteral("Unknown Run-Time error : 1295");
    QTest::newRow("EMFILE") << EMFILE << 4 << QStringLiteral("Too many open files");
    QTest::newRow("ENFILE") << ENFILE << 4 << QStringLiteral("Too many open files");
    QTest::newRow("EBADF") << EBADF << 6 << QStringLiteral("Invalid file handle");
    QTest::newRow("ENODEV") << ENODEV << 15 << QStringLiteral("Invalid drive specified");
    // EROFS, ENXIO and EIO become 19, 21 and 31, which the device rule then moves to 150, 152 and
    // 162.
    QTest::newRow("EROFS") << EROFS << 19 << QStringLiteral("Unknown Run-Time error : 150");
    QTest::newRow("ENXIO") << ENXIO << 21 << QStringLiteral("Unknown Run-Time error : 152");
    QTest::newRow("EIO") << EIO << 31 << QStringLiteral("Unknown Run-Time error : 162");
    // An errno value without a mapping counts as a general failure, the same as EIO, so it never
    // turns into success.
    QTest::newRow("unlisted") << ECONNRESET << 31 << QStringLiteral("Unknown Run-Time error : 162");
    QTest::newRow("EFBIG") << EFBIG << 223 << QStringLiteral("Unknown Run-Time error : 223");
    QTest::newRow("ENOMEM") << ENOMEM << 8 << QStringLiteral("Unknown Run-Time error : 008");
    QTest::newRow("EXDEV") << EXDEV << 17 << QStringLiteral("Unknown Run-Time error : 017");
    QTest::newRow("EINVAL") << EINVAL << 87 << QStringLiteral("Unknown Run-Time error : 087");
    QTest::newRow("ENOSYS") << ENOSYS << 1 << QStringLiteral("Unknown Run-Time error : 001");
    QTest::newRow("EOPNOTSUPP") << EOPNOTSUPP << 1 << QStringLiteral("Unknown Run-Time error : 001");
}

void TestExportError::errnoValues() {
    QFETCH(int, errnum);
    QFETCH(int, windowsError);
    QFETCH(QString, message);

    // The first step is compared alone as well, because different Windows numbers can end in the
    // same message and the chain would hide a mix-up.
    QCOMPARE(windowsErrorFromErrno(errnum), windowsError);
    QCOMPARE(exportErrorMessage(exportErrorCode(windowsErrorFromErrno(errnum))), message);
}
#endif

QTEST_GUILESS_MAIN(TestExportError)
#include "tst_export_error.moc"
