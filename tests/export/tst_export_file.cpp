/*
 * Checks the measurement export from its exact bytes to its failures, with real files in a
 * temporary folder made anew for each case. Most tests call the writer through one shared example,
 * then compare the result code and message, the target's contents and permissions, and the
 * folder's listing, which would show a left-over temporary file. Two guard objects change the
 * state of the whole process, one the effective user and one the file size limit. They must go out
 * of scope before the results are checked, so the result is declared outside their block.
 */
#include "export_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray Header = QByteArrayLiteral("LP       ;      czas w ms        ;      odleglosc\r\n");
// The last clock field is written without a leading zero: 7 gives 09:05:03:7, while the other
// three fields are padded to two digits.
const ClockTime ExampleStart{9, 5, 3, 7};
const ClockTime ExampleEnd{10, 15, 42, 58};
const QList<qint32> ExampleTimes{12345, 12445, 12545};
const QList<qint32> ExampleDistances{678, 680, 1024};

ExportResult writeExample(const QString &path) {
    return writeMeasurementFile(path, ExampleStart, ExampleEnd, ExampleTimes, ExampleDistances);
}

// Built from Header when the program starts, so it must stay below Header in this file. A row has
// a space after its first semicolon and none after the second.
const QByteArray ExampleBytes = QByteArrayLiteral("Start time:09:05:03:7\r\nEnd time:10:15:42:58\r\n") + Header +
                                QByteArrayLiteral("1; 12345;678\r\n2; 12445;680\r\n3; 12545;1024\r\n");

// A file that cannot be opened gives the same empty array as an empty file, so compare with
// non-empty bytes to prove that a file is there.
QByteArray contents(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed check in here marks the test as failed but returns from this helper only; the calling
// test goes on.
void createFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

mode_t permissionBits(const QString &path) {
    struct stat status {};
    // The mask keeps the set-id and sticky bits along with the usual nine. If stat fails, the
    // result is a value that no real mode can equal. stat follows symbolic links, so a link gives
    // its target's bits.
    return stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : mode_t(-1);
}

// Everything in a folder, hidden files included: a left-over temporary file starts with a dot.
QStringList entries(const QString &folder) {
    // QDir::System brings in pipes, which creationFailures has in its folder. Sorting by name lets
    // callers compare with a fixed list.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Permission bits do not bind root, so a run as root does the protected part as an unprivileged user, in a folder
// handed over to that user; other users need no change.
class UnprivilegedUser {
public:
    // Check active() after construction: a change of user that failed is not reported in any other
    // way.
    explicit UnprivilegedUser(const QString &folder) {
        if (geteuid() != 0) {
            m_active = true;
            return;
        }
        constexpr uid_t Nobody = 65534;
        // The order matters: the folder and the group must be changed while the process is still
        // root, since the unprivileged user may do neither. Each step runs only if the one before
        // it succeeded, and the flags record how far it got.
        m_groupDropped = chown(QFile::encodeName(folder).constData(), Nobody, Nobody) == 0 && setegid(Nobody) == 0;
        m_userDropped = m_groupDropped && seteuid(Nobody) == 0;
        m_active = m_userDropped;
    }
    ~UnprivilegedUser() {
        // Goes back in reverse order, the user first, because it takes root to set the group. Only
        // the effective ids were changed, so the real user is still root and may return. If that
        // fails the program stops, as later tests would run with the wrong rights.
        if ((m_userDropped && seteuid(0) != 0) || (m_groupDropped && setegid(0) != 0))
            qFatal("cannot return to the root user");
    }
    // A copy would restore the ids a second time.
    Q_DISABLE_COPY_MOVE(UnprivilegedUser)

    bool active() const { return m_active; }

private:
    bool m_active = false;
    bool m_groupDropped = false;
    bool m_userDropped = false;
};

// Lowers the process's file size limit, so writes beyond it fail with EFBIG as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        // By default SIGXFSZ ends the process. Ignored, it lets the write return an error that the
        // export can handle.
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        // The hard limit stays as it was, because a process without privileges could not raise it
        // again afterwards.
        const rlimit lowered{bytes, m_saved.rlim_max};
        m_active = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit() {
        // The limit is lifted before the signal handler comes back, so that at no moment a low
        // limit meets a deadly signal.
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_previousHandler);
    }
    Q_DISABLE_COPY_MOVE(FileSizeLimit)

    bool active() const { return m_active; }

private:
    rlimit m_saved{};
    void (*m_previousHandler)(int) = nullptr;
    bool m_active = false;
};

} // namespace

class TestExportFile : public QObject {
    Q_OBJECT

private slots:
    void l0_data();
    void l0();
    void fileBytes_data();
    void fileBytes();
    void newFileGetsUsualPermissions();
    void replacesExistingFileKeepingItsPermissions();
    void writesThroughSymbolicLink();
    void creationFailures_data();
    void creationFailures();
    void emptyNameIsInvalid();
    void readOnlyFileStaysUnchanged();
    void readOnlyFolderIsRefused();
    void diskFullLeavesTargetUnchanged_data();
    void diskFullLeavesTargetUnchanged();
};

void TestExportFile::l0_data() {
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("0") << 0 << QStringLiteral("00");
    QTest::newRow("5") << 5 << QStringLiteral("05");
    QTest::newRow("9") << 9 << QStringLiteral("09");
    QTest::newRow("10") << 10 << QStringLiteral("10");
    QTest::newRow("59") << 59 << QStringLiteral("59");
    // Two digits are a minimum width and not a cut: 100 stays 100, and so does the largest quint16
    // in the next row.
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

    const QByteArray exampleClock = QByteArrayLiteral("Start time:09:05:03:7\r\nEnd time:10:15:42:58\r\n");
    // Without samples the file still gets both clock lines and the column headings.
    QTest::newRow("no samples") << ExampleStart << ExampleEnd << QList<qint32>() << QList<qint32>()
                                << exampleClock + Header;
    QTest::newRow("three samples") << ExampleStart << ExampleEnd << ExampleTimes << ExampleDistances << ExampleBytes;
    // The smallest qint32 has no positive counterpart, so code that negates a number before
    // printing its digits would fail here. Both extremes appear in both columns.
    QTest::newRow("negative and extreme values")
        << ExampleStart << ExampleEnd << QList<qint32>{-1, 0, std::numeric_limits<qint32>::min(), 2147483647}
        << QList<qint32>{-5, 0, 2147483647, std::numeric_limits<qint32>::min()}
        << exampleClock + Header +
               QByteArrayLiteral("1; -1;-5\r\n2; 0;0\r\n3; -2147483648;2147483647\r\n4; 2147483647;-2147483648\r\n");
    QTest::newRow("single-digit clock fields and midnight")
        << ClockTime{7, 3, 9, 4} << ClockTime{0, 0, 0, 0} << QList<qint32>() << QList<qint32>()
        << QByteArrayLiteral("Start time:07:03:09:4\r\nEnd time:00:00:00:0\r\n") + Header;
    QTest::newRow("two-digit clock fields")
        << ClockTime{23, 59, 59, 99} << ClockTime{12, 10, 45, 45} << QList<qint32>() << QList<qint32>()
        << QByteArrayLiteral("Start time:23:59:59:99\r\nEnd time:12:10:45:45\r\n") + Header;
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
    // The export must leave nothing but the target, hidden files included.
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("vorn_data.csv")});
}

void TestExportFile::newFileGetsUsualPermissions() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.csv"));
    // The mask belongs to the process and is fixed here so that the result does not hang on the
    // user's settings: 0666 without 022 gives 0644. It is put back before the first check, since a
    // failed check leaves the function at once.
    const mode_t previousMask = umask(022);
    const ExportResult result = writeExample(path);
    umask(previousMask);
    QVERIFY2(result.ok(), qPrintable(result.message));
    QCOMPARE(permissionBits(path), mode_t(0644));
}

void TestExportFile::replacesExistingFileKeepingItsPermissions() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.csv"));
    // Far longer than the new export, so old bytes left behind the new ones would show in the
    // comparison.
    createFile(path, QByteArray(10000, 'x'));
    // 0640 differs from the 0644 that a new file gets under the common mask, so a replacement that
    // lost the old permissions would be noticed.
    QCOMPARE(chmod(QFile::encodeName(path).constData(), 0640), 0);

    const ExportResult result = writeExample(path);
    QVERIFY2(result.ok(), qPrintable(result.message));
    QCOMPARE(contents(path), ExampleBytes);
    QCOMPARE(permissionBits(path), mode_t(0640));
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("data.csv")});
}

void TestExportFile::writesThroughSymbolicLink() {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("real.csv"));
    const QString link = dir.filePath(QStringLiteral("link.csv"));
    createFile(target, QByteArrayLiteral("old\r\n"));
    QVERIFY(QFile::link(target, link));

    const ExportResult result = writeExample(link);
    QVERIFY2(result.ok(), qPrintable(result.message));
    // Renaming a new file over the link would put a plain file in its place and leave real.csv
    // old. The link must stay and its target change.
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(contents(target), ExampleBytes);
    QCOMPARE(entries(dir.path()), (QStringList{QStringLiteral("link.csv"), QStringLiteral("real.csv")}));
}

void TestExportFile::creationFailures_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");

    const QString invalidFilename = QStringLiteral("Invalid filename");
    QTest::newRow("missing folder") << QStringLiteral("missing/data.csv") << 3 << invalidFilename;
    QTest::newRow("file as folder") << QStringLiteral("plain.txt/data.csv") << 3 << invalidFilename;
    // Common file systems allow 255 bytes in a name, so 300 are refused.
    QTest::newRow("name too long") << QString(300, QLatin1Char('a')) << 3 << invalidFilename;
    QTest::newRow("folder as file") << QStringLiteral("folder") << 5 << QStringLiteral("Access denied");
    // Opening a pipe for writing waits until somebody reads from it, so an export that simply
    // opened this path could hang the test.
    QTest::newRow("pipe as file") << QStringLiteral("pipe") << 5 << QStringLiteral("Access denied");
}

void TestExportFile::creationFailures() {
    QFETCH(QString, name);
    QFETCH(int, code);
    QFETCH(QString, message);

    QTemporaryDir dir;
    // All the obstacles are made for each row, so the listing taken before the export also shows
    // whether it touched one that the row does not name.
    createFile(dir.filePath(QStringLiteral("plain.txt")), QByteArrayLiteral("plain\n"));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    QCOMPARE(mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("pipe"))).constData(), 0600), 0);
    const QStringList before = entries(dir.path());

    const ExportResult result = writeExample(dir.filePath(name));
    QCOMPARE(result.code, code);
    QCOMPARE(result.message, message);
    QCOMPARE(entries(dir.path()), before);
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("folder"))).isDir());
    QCOMPARE(contents(dir.filePath(QStringLiteral("plain.txt"))), QByteArrayLiteral("plain\n"));
}

void TestExportFile::emptyNameIsInvalid() {
    const ExportResult result = writeExample(QString());
    QCOMPARE(result.code, 3);
    QCOMPARE(result.message, QStringLiteral("Invalid filename"));
}

void TestExportFile::readOnlyFileStaysUnchanged() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.csv"));
    const QByteArray previous = QByteArrayLiteral("a good earlier export\r\n");
    ExportResult result;
    {
        UnprivilegedUser user(dir.path());
        if (!user.active())
            QSKIP("cannot change to an unprivileged user");
        // Made after the change of user, so the file belongs to the user who exports. The folder
        // stays writable: replacing the file by a rename would be possible, and the refusal has to
        // come from the file's own 0444.
        createFile(path, previous);
        QCOMPARE(chmod(QFile::encodeName(path).constData(), 0444), 0);
        result = writeExample(path);
    }
    QCOMPARE(result.code, 5);
    QCOMPARE(result.message, QStringLiteral("Access denied"));
    QCOMPARE(contents(path), previous);
    QCOMPARE(permissionBits(path), mode_t(0444));
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("data.csv")});
}

void TestExportFile::readOnlyFolderIsRefused() {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("locked"));
    ExportResult result;
    {
        UnprivilegedUser user(dir.path());
        if (!user.active())
            QSKIP("cannot change to an unprivileged user");
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("locked")));
        // The owner may list and enter the folder but not create a file in it. It is made inside
        // the block so that the unprivileged user owns it and may change its mode.
        QCOMPARE(chmod(QFile::encodeName(folder).constData(), 0555), 0);
        result = writeExample(folder + QStringLiteral("/data.csv"));
    }
    QCOMPARE(result.code, 5);
    QCOMPARE(result.message, QStringLiteral("Access denied"));
    QVERIFY(entries(folder).isEmpty());
}

void TestExportFile::diskFullLeavesTargetUnchanged_data() {
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("rows");

    QTest::newRow("no byte fits") << 0 << 3;
    // The three rows bring the export to about 135 bytes, of which the clock lines and headings
    // take 96. A limit of 100 therefore falls inside the first row.
    QTest::newRow("short write at the final flush") << 100 << 3;
    // A row takes at least 13 bytes, so 300000 rows need more than 3.9 million, well past the
    // limit of 2097152. The error comes while rows are still being written.
    QTest::newRow("failure while streaming rows") << 2 * 1024 * 1024 << 300000;
}

void TestExportFile::diskFullLeavesTargetUnchanged() {
    QFETCH(int, limit);
    QFETCH(int, rows);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.csv"));
    const QByteArray previous = QByteArrayLiteral("a good earlier export\r\n");
    // Written before the limit is lowered, which would stop this write too.
    createFile(path, previous);
    QList<qint32> times(rows);
    QList<qint32> distances(rows);
    for (int k = 0; k < rows; ++k) {
        times[k] = 1000 + 10 * k;
        distances[k] = 100 + k % 1900;
    }

    ExportResult result;
    {
        // The limit binds all file writes of the process, a test log written to a file among them,
        // so it ends with this block, before the comparisons.
        FileSizeLimit fileSizeLimit{rlim_t(limit)};
        QVERIFY(fileSizeLimit.active());
        result = writeMeasurementFile(path, ExampleStart, ExampleEnd, times, distances);
    }
    QCOMPARE(result.code, 101);
    QCOMPARE(result.message, QStringLiteral("Disk Full"));
    QCOMPARE(contents(path), previous);
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("data.csv")});
}

QTEST_GUILESS_MAIN(TestExportFile)
#include "tst_export_file.moc"
