// What becomes of a recovery file left behind: offered and settled, passed over, removed, or kept and named. A file is
// deleted only when nothing in it is needed any more.
#include "crc32.h"
#include "leftover_recordings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

namespace {

// Shared by all the encoded contents below, so the cases differ in their records, version or
// damage and not in the run they belong to.
const RecoveryHeader earlierRun{{7, 3, 9, 4}, 1'765'955'000'000};
const QString leftName = QStringLiteral("20261201-070309-000-1-a.recovery");
const QString damagedName = leftName + QStringLiteral(".damaged");

// A recording of three records of two samples each; with damage, a bit of the middle one is flipped.
QByteArray recording(bool damaged) {
    const std::vector<qint32> times{1000, 1010, 1020, 1030, 1040, 1050};
    const std::vector<qint32> distances{100, 101, 102, 103, 104, 105};
    QByteArray bytes = encodeRecoveryHeader(earlierRun);
    qsizetype middle = 0;
    for (int r = 0; r < 3; ++r) {
        // Noted before the second record is appended, so it is the offset at which that record
        // begins.
        if (r == 1)
            middle = bytes.size();
        // Record r starts at sample number 1 + 2r, that is 1, 3 and 5, and takes its two values
        // from array offsets 0, 2 and 4. Each is stamped one second after the one before.
        bytes += encodeRecoverySamples(1 + 2 * r, {times.data() + 2 * r, 2}, {distances.data() + 2 * r, 2},
                                       earlierRun.runStartedAtMs + 1000 * r);
    }
    // One bit changes and the length does not, so the header and the records on both sides stay
    // exactly as encoded.
    if (damaged)
        bytes[middle + 24] = char(bytes[middle + 24] ^ 0x04);
    return bytes;
}

// The checksum covers the first 28 bytes, the version at offset 8 among them, so it has to be
// computed after the version is changed. With the old checksum the header would count as damaged
// instead of as another version's.
QByteArray laterVersionHeader() {
    QByteArray bytes = encodeRecoveryHeader(earlierRun);
    qToLittleEndian(quint32(RecoveryFormat::version + 1), bytes.data() + 8);
    qToLittleEndian(crc32(bytes.first(28)), bytes.data() + 28);
    return bytes;
}

// File and FileHeldElsewhere put the same kind of file on disk; the second is also locked while it
// is examined.
enum class Entry { File, FileHeldElsewhere, Folder };

// Hidden and special entries are listed too, so anything unexpected left in the folder makes the
// comparison fail. Sorting by name gives a fixed order.
QStringList entries(const QString &folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

// Lets the enum travel through the test table as a QVariant. The macro specializes a Qt template,
// so it stands outside the unnamed namespace.
Q_DECLARE_METATYPE(Entry)

class LeftoverRecordingsTest : public QObject {
    Q_OBJECT
private slots:
    void fateOfAFile_data();
    void fateOfAFile();
};

void LeftoverRecordingsTest::fateOfAFile_data() {
    QTest::addColumn<Entry>("entry");
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<bool>("offered");
    QTest::addColumn<QStringList>("left");
    // The reason alone, without the file's name or the closing full stop, which the test adds;
    // empty where nothing is to be reported.
    QTest::addColumn<QString>("named");

    const QStringList nothing;
    QTest::newRow("samples: offered, removed once safe")
        << Entry::File << recording(false) << true << nothing << QString();
    QTest::newRow("a damaged record: offered, renamed once safe")
        << Entry::File << recording(true) << true << QStringList{damagedName}
        << QStringLiteral("it was damaged; it was renamed to %1, which is not offered again").arg(damagedName);
    QTest::newRow("held by a running program: passed over")
        << Entry::FileHeldElsewhere << recording(false) << false << QStringList{leftName} << QString();
    QTest::newRow("a header alone: removed")
        << Entry::File << encodeRecoveryHeader(earlierRun) << false << nothing << QString();
    QTest::newRow("another version's: kept") << Entry::File << laterVersionHeader() << false << QStringList{leftName}
                                             << QStringLiteral("it was written by another version of the program");
    QTest::newRow("not a file: kept") << Entry::Folder << QByteArray() << false << QStringList{leftName}
                                      << QStringLiteral("it is not a regular file but a folder, a device or a pipe");
    // Not offered, since there are no samples to show, yet the bytes are kept under the other name
    // and not deleted.
    QTest::newRow("nothing readable: renamed")
        << Entry::File << QByteArray(4096, '\x5a') << false << QStringList{damagedName}
        << QStringLiteral("nothing in it could be read; it was renamed to %1, which is not offered again")
               .arg(damagedName);
}

void LeftoverRecordingsTest::fateOfAFile() {
    QFETCH(Entry, entry);
    QFETCH(QByteArray, contents);
    QFETCH(bool, offered);
    QFETCH(QString, named);

    QTemporaryDir dir;
    const QString path = dir.filePath(leftName);
    if (entry == Entry::Folder) {
        QVERIFY(QDir().mkdir(path));
    } else {
        // Goes out of scope before the scan, which closes the file: the contents are written out
        // and no handle is open when it is renamed or removed.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(contents), contents.size());
    }
    LeftoverRecordings leftovers;
    {
        // Lives to the end of the block, so the lock is held through the scan, the read and the
        // carrying out.
        RecoveryLock::Attempt holder;
        if (entry == Entry::FileHeldElsewhere)
            QVERIFY((holder = RecoveryLock::take(path)).lock);
        // The scan lists the path in every case, even a folder or a locked file; telling them
        // apart is left to the read.
        QCOMPARE(LeftoverRecordings::scan(dir.path()), QStringList{path});
        const LeftoverRecordings::Found found = LeftoverRecordings::read(path);
        const LeftoverRecordings::Fate fate = LeftoverRecordings::fateOnceRead(found);
        QCOMPARE(fate == LeftoverRecordings::Fate::Offer, offered);
        // Carried out for an offered file as well; what finally becomes of that one is decided by
        // the second call, once its samples are safe.
        leftovers.carryOut(fate, found);
        // Saved or discarded, to the policy alike.
        if (offered)
            leftovers.carryOut(LeftoverRecordings::fateOnceSafe(found), found);
    }
    QTEST(entries(dir.path()), "left");
    QCOMPARE(leftovers.named(),
             named.isEmpty() ? QStringList() : QStringList{leftName + QStringLiteral(": ") + named + QLatin1Char('.')});
}

QTEST_GUILESS_MAIN(LeftoverRecordingsTest)
#include "tst_leftover_recordings.moc"
