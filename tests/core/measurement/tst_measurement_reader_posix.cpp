/*
 * Calls readMeasurementFile on paths set up for each case and compares the outcome, message or row
 * count that comes back. Refusals are matched by their exact text, so rewording a message in the
 * reader breaks these tests. Pipes and devices share one table and one test body, while links and
 * permission bits have tests of their own, each in a fresh temporary folder.
 */
#include "export_example.h"
#include "measurement_reader.h"
#include "unprivileged_user.h"

#include <QTemporaryDir>

#include <sys/stat.h>
#include <sys/types.h>

// What only POSIX systems put at a path: pipes and devices, which must be refused without waiting for a writer or
// touching the device, and permission bits.
class TestMeasurementReaderPosix : public QObject {
    Q_OBJECT

private slots:
    void refusesWhatIsNoRegularFile_data();
    void refusesWhatIsNoRegularFile();
    void followsLinksToFiles();
    void namesMissingPermission();
};

void TestMeasurementReaderPosix::refusesWhatIsNoRegularFile_data() {
    QTest::addColumn<QString>("path");

    // A pipe without a writer would hold a blocking open for ever, and the test with it.
    QTest::newRow("pipe") << QStringLiteral("pipe");
    QTest::newRow("link to a pipe") << QStringLiteral("link-to-pipe");
    // Reading would never end.
    QTest::newRow("endless device") << QStringLiteral("/dev/zero");
    QTest::newRow("terminal") << QStringLiteral("/dev/tty");
}

void TestMeasurementReaderPosix::refusesWhatIsNoRegularFile() {
    QFETCH(QString, path);

    QTemporaryDir dir;
    const QString pipe = dir.filePath(QStringLiteral("pipe"));
    QCOMPARE(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QVERIFY(QFile::link(pipe, dir.filePath(QStringLiteral("link-to-pipe"))));
    // QDir::filePath returns an absolute path unchanged, so "/dev/zero" is read as it stands while
    // "link-to-pipe" lands in the temporary folder.
    const MeasurementReadResult result = readMeasurementFile(QDir(dir.path()).filePath(path));
    QCOMPARE(result.outcome, MeasurementReadResult::Outcome::Refused);
    QCOMPARE(result.message, QStringLiteral("Not a file: folders, devices and pipes cannot be opened"));
}

void TestMeasurementReaderPosix::followsLinksToFiles() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.csv"));
    createFile(path, exampleBytes);
    const QString link = dir.filePath(QStringLiteral("link.csv"));
    QVERIFY(QFile::link(path, link));
    const MeasurementReadResult result = readMeasurementFile(link);
    QVERIFY2(result.ok(), qPrintable(result.message));
    QCOMPARE(result.rows, 3);
}

void TestMeasurementReaderPosix::namesMissingPermission() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.csv"));
    createFile(path, exampleBytes);
    // 0200 leaves the owner the right to write but not to read.
    QCOMPARE(chmod(QFile::encodeName(path).constData(), 0200), 0);
    MeasurementReadResult result;
    {
        UnprivilegedUser user(dir.path());
        // Root reads files whatever their permission bits say, so the refusal can only be seen as
        // another user; without one the case is skipped.
        if (!user.active())
            QSKIP("no unprivileged user to run as");
        result = readMeasurementFile(path);
    }
    QCOMPARE(result.outcome, MeasurementReadResult::Outcome::Refused);
    QCOMPARE(result.message, QStringLiteral("No permission to read the file"));
}

QTEST_GUILESS_MAIN(TestMeasurementReaderPosix)
#include "tst_measurement_reader_posix.moc"
