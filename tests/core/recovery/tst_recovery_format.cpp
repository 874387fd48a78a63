// The recovery file's reader keeps every whole record, passes over damage to the good records behind it, says what was
// lost, and trusts no number in the file.
#include "crc32.h"
#include "recording_state.h"
#include "recovery_format.h"

#include <QTest>
#include <QtEndian>

#include <vector>

namespace {

// Hour 9 and hundredths 7 are both non-zero, so a header that was read can be told from the zeroed
// clock that a damaged header gives.
const RecoveryHeader header{{9, 5, 3, 7}, 1'765'962'303'070};

// std::span has no operator==, so a span is copied into a vector before QCOMPARE can compare it.
std::vector<qint32> list(std::span<const qint32> values) {
    return {values.begin(), values.end()};
}

// A file of five records: samples 1..2, a device loss, sample 3, samples 4..5, and a save of samples 1..5.
struct Example {
    QByteArray bytes;
    // Offset at which each record starts in bytes. Record r ends at recordAt[r + 1], or at the end
    // of bytes for the last record.
    std::vector<qsizetype> recordAt;
};

Example example() {
    const std::vector<qint32> times{12345, 12445, 12545, 12645, 12745};
    const std::vector<qint32> distances{678, 680, 1024, 1030, 1040};
    Example file;
    file.bytes = encodeRecoveryHeader(header);
    // The offset is taken before the bytes are appended, so it is the start of the new record and
    // not its end.
    const auto add = [&file](const QByteArray &record) {
        file.recordAt.push_back(file.bytes.size());
        file.bytes += record;
    };
    // Sample numbers count from 1 but the vectors from 0: sample 3 is times[2]. The last argument
    // is the time of writing, which rises by 1000 from record to record so that a test can tell
    // which record a time came from.
    add(encodeRecoverySamples(1, {times.data(), 2}, {distances.data(), 2}, 1000));
    add(encodeRecoveryGap(3, 2000));
    add(encodeRecoverySamples(3, {times.data() + 2, 1}, {distances.data() + 2, 1}, 3000));
    add(encodeRecoverySamples(4, {times.data() + 3, 2}, {distances.data() + 3, 2}, 4000));
    add(encodeRecoverySaved(5, 5000));
    return file;
}

// A record whose fields say what the test wants and whose CRC is right, so that only the reader's checks stop it.
QByteArray forgedRecord(quint32 kind, quint32 first, quint32 count, qsizetype payloadBytes) {
    // A head of 20 bytes with the kind at 0, the first sample's number at 4 and the count at 8,
    // all little-endian. The rest of the head and the payload stay zero. The payload size is a
    // separate argument, so the count can contradict it.
    QByteArray record(20 + payloadBytes, '\0');
    qToLittleEndian(kind, record.data());
    qToLittleEndian(first, record.data() + 4);
    qToLittleEndian(count, record.data() + 8);
    char crc[4];
    // The CRC covers head and payload and must be taken before its own four bytes are appended.
    qToLittleEndian(crc32(record), crc);
    return record + QByteArray(crc, 4);
}

} // namespace

// Qt Test runs a slot once for each row of the _data function of the same name. QFETCH and QTEST
// look columns up by name, so a renamed column must be renamed in both.
class RecoveryFormatTest : public QObject {
    Q_OBJECT
private slots:
    void readsWhatWasWritten();
    void readsTheFirstVersion();
    void keepsWholeRecordsOfATornFile();
    void passesOverDamage_data();
    void passesOverDamage();
    void trustsNoNumberInTheFile_data();
    void trustsNoNumberInTheFile();
    void tellsOtherFilesApart_data();
    void tellsOtherFilesApart();
};

void RecoveryFormatTest::readsWhatWasWritten() {
    const RecoveredRecording read = readRecovery(example().bytes);
    QCOMPARE(read.status, RecoveredRecording::Status::Read);
    QVERIFY(!read.headerDamaged);
    QCOMPARE(read.header.runStart.hour, quint16(9));
    QCOMPARE(read.header.runStart.hundredths, quint16(7));
    QCOMPARE(read.header.runStartedAtMs, header.runStartedAtMs);
    QCOMPARE(list(read.times()), (std::vector<qint32>{12345, 12445, 12545, 12645, 12745}));
    QCOMPARE(list(read.distances()), (std::vector<qint32>{678, 680, 1024, 1030, 1040}));
    QCOMPARE(read.gapsBefore, std::vector<qint32>{3});
    // The time comes from the last record of samples. The save at 5000 is reported in savedAtMs
    // and leaves this one at 4000.
    QCOMPARE(read.lastWrittenAtMs, 4000);
    QCOMPARE(read.savedUpTo, 5);
    QCOMPARE(read.savedAtMs, 5000);
    // The save reaches sample 5 and five samples were read, so nothing is left unsaved.
    QVERIFY(read.allSaved());
    QVERIFY(!read.damaged());
    QCOMPARE(read.damagedBytes, 0);
}

// The files that the program's first recovery format wrote are read as they were.
void RecoveryFormatTest::readsTheFirstVersion() {
    QByteArray bytes = example().bytes;
    // Takes off the save record, the last one, which is why allSaved() is false below although all
    // five samples are read.
    bytes.truncate(example().recordAt.back());
    // The version stands at offset 8 and the CRC of the first 28 bytes at offset 28. Without a new
    // CRC the header would count as damaged and its version would not be tested.
    qToLittleEndian(quint32(1), bytes.data() + 8);
    qToLittleEndian(crc32(bytes.first(28)), bytes.data() + 28);
    const RecoveredRecording read = readRecovery(bytes);
    QCOMPARE(read.status, RecoveredRecording::Status::Read);
    QCOMPARE(read.version, quint32(1));
    QCOMPARE(read.sampleCount(), 5);
    QVERIFY(!read.allSaved());
}

// A crash can end the file anywhere: every cut keeps exactly the records that lie whole before it, and the rest counts
// as a last record cut short, not as damage.
void RecoveryFormatTest::keepsWholeRecordsOfATornFile() {
    const Example file = example();
    // Samples held once record r is whole. The gap and the save add none, so their entries repeat
    // the one before.
    const std::vector<qint32> samplesAfter{2, 2, 3, 5, 5};
    for (qsizetype cut = 0; cut < file.bytes.size(); ++cut) {
        const RecoveredRecording read = readRecovery(file.bytes.first(cut));
        // A file shorter than the header has nothing to be recognised by. From headerSize on it is
        // a recovery file, even with no record in it.
        if (cut < RecoveryFormat::headerSize) {
            QCOMPARE(read.status, RecoveredRecording::Status::NotRecovery);
            continue;
        }
        QCOMPARE(read.status, RecoveredRecording::Status::Read);
        qsizetype wholeUpTo = RecoveryFormat::headerSize;
        qint32 samples = 0;
        for (std::size_t r = 0; r < file.recordAt.size(); ++r) {
            const qsizetype end = r + 1 < file.recordAt.size() ? file.recordAt[r + 1] : file.bytes.size();
            // A cut exactly at a record's end keeps that record. With a cut ten bytes past
            // recordAt[1], the first record is whole and the gap is not: 2 samples are expected
            // and 10 torn bytes.
            if (end <= cut) {
                wholeUpTo = end;
                samples = samplesAfter[r];
            }
        }
        QVERIFY2(read.sampleCount() == samples, qPrintable(QString::number(cut)));
        QCOMPARE(read.tornBytes, cut - wholeUpTo);
        // Torn bytes are counted in damagedBytes too, yet damaged() stays false, so the two must
        // not be taken for the same question.
        QCOMPARE(read.damagedBytes, read.tornBytes);
        QVERIFY(!read.damaged());
        QCOMPARE(read.lostSamples, 0);
    }
}

void RecoveryFormatTest::passesOverDamage_data() {
    const Example file = example();
    QTest::addColumn<qsizetype>("offset");
    QTest::addColumn<bool>("headerDamaged");
    QTest::addColumn<std::vector<qint32>>("distances");
    QTest::addColumn<int>("lost");
    QTest::addColumn<bool>("damaged");

    const std::vector<qint32> all{678, 680, 1024, 1030, 1040};
    // With the magic or the start time damaged, the records behind the header are still found and
    // no sample is lost.
    QTest::newRow("header's magic") << qsizetype(2) << true << all << 0 << true;
    QTest::newRow("header's start time") << qsizetype(20) << true << all << 0 << true;
    // Offset 4 in a record is the first sample's number. The loss of 2 is known from the
    // numbering, which goes on at 3 in the records behind.
    QTest::newRow("first record's head") << file.recordAt[0] + 4 << false << std::vector<qint32>{1024, 1030, 1040} << 2
                                         << true;
    // The last four bytes of a record are its CRC, so six from the end lies in the payload.
    QTest::newRow("first record's samples")
        << file.recordAt[1] - 6 << false << std::vector<qint32>{1024, 1030, 1040} << 2 << true;
    // A lost gap record costs no sample, but the file still counts as damaged.
    QTest::newRow("gap record") << file.recordAt[1] + 1 << false << all << 0 << true;
    QTest::newRow("middle record of samples")
        << file.recordAt[2] + 22 << false << std::vector<qint32>{678, 680, 1030, 1040} << 1 << true;
    // The last record's damage cannot be told from a record cut short by a crash.
    QTest::newRow("last record's CRC") << file.bytes.size() - 1 << false << all << 0 << false;
}

// One flipped bit costs the record that holds it, and only that record.
void RecoveryFormatTest::passesOverDamage() {
    QFETCH(qsizetype, offset);
    QFETCH(bool, headerDamaged);
    QFETCH(std::vector<qint32>, distances);
    QByteArray bytes = example().bytes;
    // XOR with a single bit always changes the byte, whatever it held.
    bytes[offset] = char(bytes[offset] ^ 0x10);
    const RecoveredRecording read = readRecovery(bytes);
    QCOMPARE(read.status, RecoveredRecording::Status::Read);
    QCOMPARE(read.headerDamaged, headerDamaged);
    if (headerDamaged)
        QCOMPARE(read.header.runStart.hour, quint16(0));
    QCOMPARE(list(read.distances()), distances);
    QCOMPARE(read.times().size(), read.distances().size());
    QTEST(read.lostSamples, "lost");
    QTEST(read.damaged(), "damaged");
}

void RecoveryFormatTest::trustsNoNumberInTheFile_data() {
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<int>("samples");
    QTest::addColumn<int>("lost");
    // A thousand samples of 8 bytes would need 8000 bytes, and 8 are there.
    QTest::newRow("count beyond the data") << forgedRecord(1, 1, 1000, 8) << 0 << 0;
    // Here the payload is as long as the count says, so a check against the data's length alone
    // would let it through.
    QTest::newRow("count beyond a record's bound") << forgedRecord(1, 1, 65537, 65537 * 8) << 0 << 0;
    // Read as a signed 32-bit number this count is -1, which would pass a check that has an upper
    // bound only.
    QTest::newRow("count of four thousand million") << forgedRecord(1, 1, 0xFFFFFFFFu, 8) << 0 << 0;
    QTest::newRow("no samples") << forgedRecord(1, 1, 0, 0) << 0 << 0;
    QTest::newRow("numbering starts over") << forgedRecord(1, 0, 1, 8) << 0 << 0;
    // The first of the two samples still fits the store, but the second would be number
    // storeCapacity + 1.
    QTest::newRow("numbering beyond the store") << forgedRecord(1, SampleBlock::storeCapacity, 2, 16) << 0 << 0;
    QTest::newRow("gap with samples") << forgedRecord(2, 1, 1, 8) << 0 << 0;
    QTest::newRow("save beyond the store") << forgedRecord(3, SampleBlock::storeCapacity + 1, 0, 0) << 0 << 0;
    QTest::newRow("unknown kind") << forgedRecord(7, 1, 1, 8) << 0 << 0;
    QTest::newRow("a whole sample") << forgedRecord(1, 1, 1, 8) << 1 << 0;
    // Nothing was read before sample 3, so samples 1 and 2 count as lost. The refused records
    // above add nothing to that count.
    QTest::newRow("numbering skips ahead: samples were lost") << forgedRecord(1, 3, 1, 8) << 1 << 2;
}

void RecoveryFormatTest::trustsNoNumberInTheFile() {
    QFETCH(QByteArray, record);
    const RecoveredRecording read = readRecovery(QByteArray(encodeRecoveryHeader(header) + record));
    QCOMPARE(read.status, RecoveredRecording::Status::Read);
    QTEST(read.sampleCount(), "samples");
    QTEST(read.lostSamples, "lost");
    QCOMPARE(read.savedUpTo, 0);
}

void RecoveryFormatTest::tellsOtherFilesApart_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<RecoveredRecording::Status>("status");
    QTest::addColumn<bool>("headerDamaged");
    QByteArray newer = encodeRecoveryHeader(header);
    // The CRC is made anew, so the version is the one thing wrong with this header.
    qToLittleEndian(quint32(RecoveryFormat::version + 1), newer.data() + 8);
    qToLittleEndian(crc32(newer.first(28)), newer.data() + 28);
    QTest::newRow("empty") << QByteArray() << RecoveredRecording::Status::NotRecovery << false;
    // The text is long enough for a header but holds neither a good one nor a record, unlike a
    // damaged recovery file, whose records still identify it.
    QTest::newRow("an export file") << QByteArray("Start time:09:05:03:7\r\nEnd time:10:15:42:58\r\nLP       ;")
                                    << RecoveredRecording::Status::NotRecovery << true;
    QTest::newRow("a later version") << newer << RecoveredRecording::Status::UnknownVersion << false;
    // A header that passes its check but holds a time no clock shows was damaged before its CRC was made.
    QTest::newRow("a clock past midnight")
        << encodeRecoveryHeader({{24, 0, 0, 0}, 0}) << RecoveredRecording::Status::Read << true;
}

void RecoveryFormatTest::tellsOtherFilesApart() {
    QFETCH(QByteArray, bytes);
    const RecoveredRecording read = readRecovery(bytes);
    QTEST(read.status, "status");
    // For an unknown version headerDamaged is not compared, so the value in that row has no
    // effect.
    if (read.status != RecoveredRecording::Status::UnknownVersion)
        QTEST(read.headerDamaged, "headerDamaged");
}

QTEST_APPLESS_MAIN(RecoveryFormatTest)
#include "tst_recovery_format.moc"
