// The recovery file's reader keeps every whole record and nothing after the first torn or damaged one, and trusts no
// number in the file.
#include "crc32.h"
#include "recording_state.h"
#include "recovery_format.h"

#include <QTest>
#include <QtEndian>

#include <vector>

namespace {

// The start time in milliseconds is larger than 32 bits can hold, so a field cut to that width
// would not compare equal when read back. The four clock parts all differ, so an hour taken from
// another part's place shows as well.
const RecoveryHeader header{{9, 5, 3, 7}, 1'765'962'303'070};

// A file of three records: samples 1..2, a device loss, sample 3.
struct Example {
    QByteArray bytes;
    // Each offset is where a record begins and so where the one before it ends. They come from the
    // growing size, which spares the tests from knowing record lengths.
    qsizetype secondRecordAt;
    qsizetype thirdRecordAt;
};

Example example() {
    const std::vector<qint32> times{12345, 12445, 12545};
    const std::vector<qint32> distances{678, 680, 1024};
    Example file;
    // Sample numbers count from 1, and each record names the number of its first sample: 1 here
    // with two samples, so the next one is 3.
    file.bytes =
        encodeRecoveryHeader(header) + encodeRecoverySamples(1, {times.data(), 2}, {distances.data(), 2}, 1000);
    file.secondRecordAt = file.bytes.size();
    // The loss carries the number of the sample that follows it, 3, although that sample is not
    // written yet.
    file.bytes += encodeRecoveryGap(3, 2000);
    file.thirdRecordAt = file.bytes.size();
    file.bytes += encodeRecoverySamples(3, {times.data() + 2, 1}, {distances.data() + 2, 1}, 3000);
    return file;
}

// A record whose fields say what the test wants and whose CRC is right, so that only the reader's checks stop it.
QByteArray forgedRecord(quint32 kind, quint32 first, quint32 count, qsizetype payloadBytes) {
    // The head takes 20 bytes. Bytes 12 to 19 and the payload stay zero, so one sample of 8
    // payload bytes makes a record of 20 + 8 + 4 = 32 bytes.
    QByteArray record(20 + payloadBytes, '\0');
    qToLittleEndian(kind, record.data());
    qToLittleEndian(first, record.data() + 4);
    qToLittleEndian(count, record.data() + 8);
    char crc[4];
    // The CRC covers head and payload, so it has to be computed after the three fields are filled
    // in.
    qToLittleEndian(crc32(record), crc);
    return record + QByteArray(crc, 4);
}

} // namespace

class RecoveryFormatTest : public QObject {
    Q_OBJECT
private slots:
    void readsWhatWasWritten();
    void keepsWholeRecordsOfATornFile();
    void cutsAtDamage_data();
    void cutsAtDamage();
    void trustsNoNumberInTheFile_data();
    void trustsNoNumberInTheFile();
    void tellsOtherFilesApart_data();
    void tellsOtherFilesApart();
};

void RecoveryFormatTest::readsWhatWasWritten() {
    const RecoveredRecording read = readRecovery(example().bytes);
    QCOMPARE(read.status, RecoveredRecording::Status::Read);
    // QCOMPARE needs the same type on both sides, hence the casts.
    QCOMPARE(read.header.runStart.hour, quint16(9));
    QCOMPARE(read.header.runStart.hundredths, quint16(7));
    QCOMPARE(read.header.runStartedAtMs, header.runStartedAtMs);
    QCOMPARE(read.times, (std::vector<qint32>{12345, 12445, 12545}));
    QCOMPARE(read.distances, (std::vector<qint32>{678, 680, 1024}));
    QCOMPARE(read.gapsBefore, std::vector<qint32>{3});
    // The last record's time wins over the 1000 and 2000 of the records before it.
    QCOMPARE(read.lastWrittenAtMs, 3000);
    QCOMPARE(read.droppedBytes, 0);
}

// A crash can end the file anywhere: every cut keeps exactly the records that lie whole before it.
void RecoveryFormatTest::keepsWholeRecordsOfATornFile() {
    const Example file = example();
    // The loop stops short of the full length, so the third record is torn or absent in every cut.
    for (qsizetype cut = 0; cut < file.bytes.size(); ++cut) {
        const RecoveredRecording read = readRecovery(file.bytes.first(cut));
        // Without a whole header nothing can be read, and this includes the empty file at cut 0.
        // At exactly headerSize the file is valid and holds no samples.
        if (cut < RecoveryFormat::headerSize) {
            QCOMPARE(read.status, RecoveredRecording::Status::NotRecovery);
            continue;
        }
        QCOMPARE(read.status, RecoveredRecording::Status::Read);
        // The last record is whole only at the file's full length, which is not among the cuts.
        const qsizetype wholeUpTo = cut < file.secondRecordAt  ? RecoveryFormat::headerSize
                                    : cut < file.thirdRecordAt ? file.secondRecordAt
                                                               : file.thirdRecordAt;
        // The message carries the cut, since a failure inside the loop would not otherwise tell
        // which length caused it.
        QVERIFY2(read.sampleCount() == (cut < file.secondRecordAt ? 0 : 2), qPrintable(QString::number(cut)));
        // A gap counts as soon as its own record is whole. From thirdRecordAt on, the result
        // therefore holds a gap before sample 3 although only two samples were kept.
        QCOMPARE(read.gapsBefore.size(), std::size_t(cut >= file.thirdRecordAt ? 1 : 0));
        // One byte past secondRecordAt, for example, two samples are kept and one byte is dropped.
        QCOMPARE(read.droppedBytes, cut - wholeUpTo);
    }
}

void RecoveryFormatTest::cutsAtDamage_data() {
    const Example file = example();
    QTest::addColumn<qsizetype>("offset");
    QTest::addColumn<int>("samples");
    // The -1 marks a file that is refused altogether, as opposed to 0 for a readable file without
    // samples.
    QTest::newRow("header") << qsizetype(20) << -1;
    QTest::newRow("first record's head") << qsizetype(RecoveryFormat::headerSize + 4) << 0;
    // The CRC fills the record's last 4 bytes, so 6 before its end still hits the payload.
    QTest::newRow("first record's samples") << file.secondRecordAt - 6 << 0;
    QTest::newRow("gap record") << file.secondRecordAt + 1 << 2;
    // Only the stored CRC is changed here; sample 3 is intact but must be dropped all the same.
    QTest::newRow("last record's CRC") << file.bytes.size() - 1 << 2;
}

// One flipped bit anywhere ends what is read at the record that holds it.
void RecoveryFormatTest::cutsAtDamage() {
    QFETCH(qsizetype, offset);
    QFETCH(int, samples);
    QByteArray bytes = example().bytes;
    bytes[offset] = char(bytes[offset] ^ 0x10);
    const RecoveredRecording read = readRecovery(bytes);
    if (samples < 0) {
        QCOMPARE(read.status, RecoveredRecording::Status::NotRecovery);
        return;
    }
    QCOMPARE(read.status, RecoveredRecording::Status::Read);
    QCOMPARE(read.sampleCount(), samples);
    // A dropped record must leave neither list longer than the other, because a sample is a pair
    // of entries at the same index.
    QCOMPARE(read.times.size(), read.distances.size());
}

void RecoveryFormatTest::trustsNoNumberInTheFile_data() {
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<int>("samples");
    QTest::newRow("count beyond the data") << forgedRecord(1, 1, 1000, 8) << 0;
    // The payload really is as long as the count says, so only a limit on the count itself can
    // refuse this record.
    QTest::newRow("count beyond a record's bound") << forgedRecord(1, 1, 65537, 65537 * 8) << 0;
    // Times 8 bytes this count is 34359738360, which wraps in 32 bits; a length check done in that
    // width could be fooled.
    QTest::newRow("count of four thousand million") << forgedRecord(1, 1, 0xFFFFFFFFu, 8) << 0;
    QTest::newRow("no samples") << forgedRecord(1, 1, 0, 0) << 0;
    // The first record of a file has to begin at sample 1, so 2 and 0 are both refused.
    QTest::newRow("numbering skips ahead") << forgedRecord(1, 2, 1, 8) << 0;
    QTest::newRow("numbering starts over") << forgedRecord(1, 0, 1, 8) << 0;
    QTest::newRow("gap with samples") << forgedRecord(2, 1, 1, 8) << 0;
    QTest::newRow("unknown kind") << forgedRecord(7, 1, 1, 8) << 0;
    // The counterpart to the rows above: the same forged layout with sound numbers is accepted,
    // which shows that the others fail for their own field and not for a mistake in forgedRecord.
    QTest::newRow("a whole sample") << forgedRecord(1, 1, 1, 8) << 1;
}

void RecoveryFormatTest::trustsNoNumberInTheFile() {
    QFETCH(QByteArray, record);
    QFETCH(int, samples);
    const RecoveredRecording read = readRecovery(QByteArray(encodeRecoveryHeader(header) + record));
    // A refused record does not spoil the file: the header before it is whole, so the status stays
    // Read and only the samples are missing.
    QCOMPARE(read.status, RecoveredRecording::Status::Read);
    QCOMPARE(read.sampleCount(), samples);
}

void RecoveryFormatTest::tellsOtherFilesApart_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<RecoveredRecording::Status>("status");
    QByteArray newer = encodeRecoveryHeader(header);
    // Bytes 8 to 11 hold the version. Nothing else in the header is adjusted to the change, so the
    // reader has to report the version before any other check turns the file away.
    qToLittleEndian(quint32(2), newer.data() + 8);
    // The header comes from the encoder itself, so hour 24 is the only thing wrong with it.
    QByteArray badClock = encodeRecoveryHeader({{24, 0, 0, 0}, 0});
    QTest::newRow("empty") << QByteArray() << RecoveredRecording::Status::NotRecovery;
    QTest::newRow("an export file") << QByteArray("Start time:09:05:03:7\r\nEnd time:10:15:42:58\r\nLP       ;")
                                    << RecoveredRecording::Status::NotRecovery;
    QTest::newRow("a later version") << newer << RecoveredRecording::Status::UnknownVersion;
    QTest::newRow("a clock past midnight") << badClock << RecoveredRecording::Status::NotRecovery;
}

void RecoveryFormatTest::tellsOtherFilesApart() {
    QFETCH(QByteArray, bytes);
    QTEST(readRecovery(bytes).status, "status");
}

// The reader works on bytes in memory, so no application object is needed.
QTEST_APPLESS_MAIN(RecoveryFormatTest)
#include "tst_recovery_format.moc"
