/*
 * Feeds the measurement reader with good, damaged and oversized files and checks the rows it
 * returns or the exact message and line of its refusal. Most inputs are built as bytes from the
 * shared example and go through a real temporary file; one test hands the parser its pieces
 * directly, to show that the place of a cut makes no difference. The last tests use the step hook
 * of the progress object, which the reader calls between pieces, to cancel the read or to change
 * the file at a known moment. Whatever the reason a read ends early, the result must hold no
 * samples.
 */
#include "export_example.h"
#include "measurement_pieces.h"
#include "measurement_reader.h"

#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

using Outcome = MeasurementReadResult::Outcome;

const QByteArray head = exampleClock + header;
const QByteArray byteOrderMark = QByteArrayLiteral("\xEF\xBB\xBF");

// Takes a copy, because replace() works in place and the caller's bytes must stay as they are.
QByteArray withLineFeeds(QByteArray bytes) {
    return bytes.replace("\r\n", "\n");
}

// The temporary folder is gone when this returns, so a result can't lean on the file any more.
MeasurementReadResult readBytes(const QByteArray &bytes, qint32 capacity = SampleBlock::storeCapacity) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.csv"));
    createFile(path, bytes);
    return readMeasurementFile(path, nullptr, capacity);
}

// A span has no comparison of its own, so its values are copied into a vector that QCOMPARE can
// compare.
std::vector<qint32> column(std::span<const qint32> values) {
    return {values.begin(), values.end()};
}

// Values that change every row and reach both ends of the range.
std::vector<qint32> testValues(qint32 count, qint32 seed) {
    // Row index 1000 gives the minimum plus 6, index 1001 the maximum minus 1. With 200000 rows
    // and seed 7919, index 2 gives (2 - 100000) * 7919 = -791884162. The product is formed in 64
    // bits, as a larger seed takes it past 32, and the remainder brings it back into range.
    std::vector<qint32> values(std::size_t(count), 0);
    for (qint32 k = 0; k < count; ++k)
        values[std::size_t(k)] = k % 1000 == 0 ? std::numeric_limits<qint32>::min() + k % 7
                                 : k % 1000 == 1
                                     ? std::numeric_limits<qint32>::max() - k % 5
                                     : qint32(qint64(k - count / 2) * seed % std::numeric_limits<qint32>::max());
    return values;
}

// Row `number` of the example, with blanks before its distance to make it `length` characters long.
QByteArray paddedRow(qsizetype length, int number = 1) {
    // Numbers count from 1, the example's arrays from 0. The length leaves out the line end and
    // must not be less than the bare row: "1; 12345;" takes 9 characters and "678" takes 3, so a
    // length of 1024 puts 1012 blanks between them.
    const QByteArray start = QByteArray::number(number) + "; " + QByteArray::number(exampleTimes[number - 1]) + ";";
    const QByteArray distance = QByteArray::number(exampleDistances[number - 1]);
    return start + QByteArray(length - start.size() - distance.size(), ' ') + distance;
}

// Turns a time into a list, so that one QCOMPARE covers all four parts.
QList<int> fields(const ClockTime &time) {
    return {time.hour, time.minute, time.second, time.hundredths};
}

// The bytes must hold at least that many line feeds: a search that finds none gives -1, and adding
// 1 starts it over from the beginning.
QByteArray afterLine(const QByteArray &bytes, int line) {
    qsizetype at = 0;
    for (int k = 0; k < line; ++k)
        at = bytes.indexOf('\n', at) + 1;
    return bytes.mid(at);
}

// Includes the line feed; bytes without one give an empty result.
QByteArray firstLine(const QByteArray &bytes) {
    return bytes.left(bytes.indexOf('\n') + 1);
}

} // namespace

// The reader of measurement files: what it takes, what it refuses and how it says why, and how it stops.
class TestMeasurementReader : public QObject {
    Q_OBJECT

private slots:
    void refusesBadFiles_data();
    void refusesBadFiles();
    void acceptsWhatSpreadsheetsWrite_data();
    void acceptsWhatSpreadsheetsWrite();
    void piecesCutAnywhereReadTheSame_data();
    void piecesCutAnywhereReadTheSame();
    void refusesWhatIsNoFile_data();
    void refusesWhatIsNoFile();
    void savedOpenedAndSavedAgainKeepsRowsAndStart();
    void cancelDuringSlowRead();
    void cancelAfterTheLastPiece();
    void fileRewrittenWhileReadIsRefused();
};

void TestMeasurementReader::refusesBadFiles_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint32>("capacity");
    QTest::addColumn<qint64>("line");
    QTest::addColumn<QString>("message");

    const qint32 full = SampleBlock::storeCapacity;
    const QByteArray rows12 = head + "1; 12345;678\r\n2; 12445;680\r\n";
    const QString startExpected = QStringLiteral("expected the start time, as in \"Start time:09:05:03:7\"");
    const QString endExpected = QStringLiteral("expected the end time, as in \"End time:10:15:42:58\"");
    const QString range = QStringLiteral(" is out of range (-2147483648 to 2147483647)");

    QTest::newRow("empty") << QByteArray() << full << qint64(0) << QStringLiteral("The file is empty");
    QTest::newRow("byte-order mark only") << byteOrderMark << full << qint64(0) << QStringLiteral("The file is empty");
    // The column header stands where the start time belongs, so the first line is already wrong.
    QTest::newRow("header line only") << header << full << qint64(1) << QStringLiteral("Line 1: ") + startExpected;
    QTest::newRow("head lines only") << head << full << qint64(4)
                                     << QStringLiteral("Line 4: expected row number 1, found the end of the file");
    // The line named is the one after the last, where the reader still wanted something.
    QTest::newRow("start line only") << firstLine(head) << full << qint64(2)
                                     << QStringLiteral("Line 2: ") + endExpected +
                                            QStringLiteral(", found the end of the file");
    QTest::newRow("start time out of range") << QByteArrayLiteral("Start time:24:00:00:0\r\n") + afterLine(head, 1)
                                             << full << qint64(1) << QStringLiteral("Line 1: ") + startExpected;
    QTest::newRow("start and end lines swapped")
        << QByteArrayLiteral("End time:10:15:42:58\r\nStart time:09:05:03:7\r\n") + header << full << qint64(1)
        << QStringLiteral("Line 1: ") + startExpected;
    QTest::newRow("end line damaged") << firstLine(head) + "End time:10:15:4z:58\r\n" + header << full << qint64(2)
                                      << QStringLiteral("Line 2: ") + endExpected;
    QTest::newRow("wrong header") << exampleClock + "LP;time;distance\r\n1; 12345;678\r\n"
                                  << full << qint64(3)
                                  << QStringLiteral(
                                         "Line 3: expected the column header \"LP ; czas w ms ; odleglosc\"");
    // The number ends at the first character that is no digit, so 12 is read as the time and the
    // "a" stands where the semicolon should be.
    QTest::newRow("damaged time") << rows12 + "3; 12a45;1024\r\n"
                                  << full << qint64(6)
                                  << QStringLiteral("Line 6: expected a second semicolon after the time");
    QTest::newRow("no time") << rows12 + "3; ;1024\r\n"
                             << full << qint64(6)
                             << QStringLiteral("Line 6: expected a number after the first semicolon");
    QTest::newRow("time with a plus sign")
        << rows12 + "3; +12545;1024\r\n"
        << full << qint64(6) << QStringLiteral("Line 6: expected a number after the first semicolon");
    QTest::newRow("damaged distance") << rows12 + "3; 12545;10x4\r\n"
                                      << full << qint64(6)
                                      << QStringLiteral("Line 6: expected the end of the line after the distance");
    QTest::newRow("decimal distance") << rows12 + "3; 12545;10.5\r\n"
                                      << full << qint64(6)
                                      << QStringLiteral("Line 6: expected the end of the line after the distance");
    // One above the largest 32-bit value; the distance in the next case is one below the smallest.
    QTest::newRow("time out of range") << rows12 + "3; 2147483648;1024\r\n"
                                       << full << qint64(6)
                                       << QStringLiteral("Line 6: the number after the first semicolon") + range;
    QTest::newRow("distance out of range")
        << rows12 + "3; 12545;-2147483649\r\n"
        << full << qint64(6) << QStringLiteral("Line 6: the number after the second semicolon") + range;
    QTest::newRow("semicolon missing") << rows12 + "3 12545;1024\r\n"
                                       << full << qint64(6)
                                       << QStringLiteral("Line 6: expected a semicolon after the row number");
    QTest::newRow("row number missing") << rows12 + "; 12545;1024\r\n"
                                        << full << qint64(6)
                                        << QStringLiteral("Line 6: expected row number 3 before the first semicolon");
    QTest::newRow("row number out of order")
        << rows12 + "4; 12545;1024\r\n"
        << full << qint64(6) << QStringLiteral("Line 6: expected row number 3, found 4");
    QTest::newRow("row number repeated") << rows12 + "2; 12545;1024\r\n"
                                         << full << qint64(6)
                                         << QStringLiteral("Line 6: expected row number 3, found 2");
    QTest::newRow("rows counted from 0") << head + "0; 12345;678\r\n"
                                         << full << qint64(4)
                                         << QStringLiteral("Line 4: expected row number 1, found 0");
    // Cuts the last row to "3; 12545;10". That would pass for a good row with the distance 10, so
    // only the lost line end shows that something is gone.
    QTest::newRow("row cut short at the end")
        << exampleBytes.chopped(4) << full << qint64(6)
        << QStringLiteral("Line 6: expected a line end, found the end of the file");
    // Here the distance is lost as well, but the end of the file is what gets reported, as for any
    // row that was fine up to the cut.
    QTest::newRow("row cut after its semicolon")
        << rows12 + "3; 12545;" << full << qint64(6)
        << QStringLiteral("Line 6: expected a line end, found the end of the file");
    QTest::newRow("row cut inside its number")
        << rows12 + "3; 125" << full << qint64(6)
        << QStringLiteral("Line 6: expected a line end, found the end of the file");
    // Text that could not begin a row is reported as such, although its line end is absent too.
    QTest::newRow("last line of text without an end")
        << rows12 + "Total" << full << qint64(6)
        << QStringLiteral("Line 6: expected row number 3 before the first semicolon");
    QTest::newRow("empty line between rows")
        << head + "1; 12345;678\r\n\r\n2; 12445;680\r\n"
        << full << qint64(5) << QStringLiteral("Line 5: expected row number 2, found an empty line");
    QTest::newRow("empty line before the rows")
        << head + "\r\n1; 12345;678\r\n"
        << full << qint64(4) << QStringLiteral("Line 4: expected row number 1, found an empty line");
    QTest::newRow("trailer after the rows")
        << exampleBytes + "\r\nTotal;3\r\n"
        << full << qint64(8) << QStringLiteral("Line 8: expected nothing but empty lines after the last row");
    QTest::newRow("too many rows") << exampleBytes << 2 << qint64(6)
                                   << QStringLiteral(
                                          "Line 6: the file holds 3 rows, more than the 2 a recording can hold");
    // With room for 2 rows the third is one too many and also damaged. The damage is what counts,
    // so rows beyond the capacity are still checked.
    QTest::newRow("damage beyond the capacity")
        << rows12 + "3; 12545;10x4\r\n"
        << 2 << qint64(6) << QStringLiteral("Line 6: expected the end of the line after the distance");
    // The first two bytes are ordinary letters; the message names the first byte that can't be
    // text. The literal macro keeps the zero bytes, which a plain C string would end at.
    QTest::newRow("binary garbage") << QByteArrayLiteral("PK\x03\x04\x14\x00\x06\x00\x08\x00\x00\x00!\x00\xb4\n")
                                    << full << qint64(1)
                                    << QStringLiteral("Line 1: expected text, found binary data (byte 0x03)");
    QTest::newRow("binary among the rows")
        << head + "1; 12345;678\r\n\x7f\x45\x4c\x46\x02\x01\x01\r\n"
        << full << qint64(5) << QStringLiteral("Line 5: expected text, found binary data (byte 0x7F)");
    QTest::newRow("line without an end") << QByteArray(5000, 'x') << full << qint64(1)
                                         << QStringLiteral("Line 1: expected a line of at most 1024 characters");
    QTest::newRow("long row") << head + "1;" + QByteArray(1100, ' ') + "12345;678\r\n"
                              << full << qint64(4)
                              << QStringLiteral("Line 4: expected a line of at most 1024 characters");
    // One character over the limit; the accepted cases include rows of exactly 1024.
    QTest::newRow("row of 1025 characters")
        << head + paddedRow(1025) + "\r\n"
        << full << qint64(4) << QStringLiteral("Line 4: expected a line of at most 1024 characters");
    QTest::newRow("carriage returns alone") << QByteArray(exampleBytes).replace("\r\n", "\r") << full << qint64(1)
                                            << QStringLiteral("Line 1: ") + startExpected;
}

void TestMeasurementReader::refusesBadFiles() {
    QFETCH(QByteArray, bytes);
    QFETCH(qint32, capacity);
    QFETCH(qint64, line);
    QFETCH(QString, message);

    const MeasurementReadResult result = readBytes(bytes, capacity);
    QCOMPARE(result.outcome, Outcome::Refused);
    QCOMPARE(result.message, message);
    QCOMPARE(result.line, line);
    // Rows read before the damage must not reach the caller.
    QVERIFY(!result.samples);
}

// Each case is another spelling of the same three rows and two times, since the test compares all
// of them with the example's values. A new case has to keep to those values.
void TestMeasurementReader::acceptsWhatSpreadsheetsWrite_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint32>("capacity");

    const qint32 full = SampleBlock::storeCapacity;
    const QByteArray resaved = QByteArrayLiteral("Start time:09:05:03:7\nEnd time:10:15:42:58\nLP;czas w ms;odleglosc\n"
                                                 "1;12345;678\n2;12445;680\n3;12545;1024\n");
    QTest::newRow("as the export writes it") << exampleBytes << full;
    // The counterpart of "too many rows" among the refusals: a full block is not yet an error.
    QTest::newRow("exactly as many rows as the capacity") << exampleBytes << 3;
    QTest::newRow("line feeds only") << withLineFeeds(exampleBytes) << full;
    QTest::newRow("line ends mixed") << exampleClock + withLineFeeds(header) +
                                            "1; 12345;678\n2; 12445;680\r\n3; 12545;1024\n"
                                     << full;
    QTest::newRow("byte-order mark") << byteOrderMark + exampleBytes << full;
    // Blanks and tabs do not stop a line from counting as empty.
    QTest::newRow("trailing empty lines") << exampleBytes + "\r\n\r\n \t\r\n" << full;
    // The end of the file may cut off a line of blanks, while a row cut off in the same way is
    // refused.
    QTest::newRow("trailing blanks without a line end") << exampleBytes + "  " << full;
    QTest::newRow("blanks around the fields")
        << QByteArrayLiteral(" Start time:09:05:03:7 \r\nEnd time:10:15:42:58\t\r\n  LP ; czas w ms;odleglosc  \r\n"
                             " 1 ;12345 ; 678\r\n2;\t12445;680 \r\n3 ;12545;  1024\t\r\n")
        << full;
    QTest::newRow("spreadsheet re-save") << byteOrderMark + resaved + "\n\n" << full;
    QTest::newRow("clock fields of one digit")
        << QByteArrayLiteral("Start time:9:5:3:7\r\nEnd time:10:15:42:58\r\n") + afterLine(exampleBytes, 2) << full;
    QTest::newRow("rows of 1024 characters")
        << head + paddedRow(1024, 1) + "\r\n" + paddedRow(1024, 2) + "\n" + paddedRow(1024, 3) + "\r\n"
        << full;
    // Row numbers are compared by value, so 002 is taken as 2.
    QTest::newRow("row numbers with leading zeros") << head + "01; 12345;678\r\n002; 12445;680\r\n3; 12545;1024\r\n"
                                                    << full;
}

void TestMeasurementReader::acceptsWhatSpreadsheetsWrite() {
    QFETCH(QByteArray, bytes);
    QFETCH(qint32, capacity);

    const MeasurementReadResult result = readBytes(bytes, capacity);
    QVERIFY2(result.ok(), qPrintable(result.message));
    QCOMPARE(result.rows, 3);
    QVERIFY(result.samples);
    // The block keeps the capacity that was asked for and is not cut down to the rows found.
    QCOMPARE(result.samples->capacity(), capacity);
    QCOMPARE(result.samples->published(), 3);
    // Rows in the block count from 1, as in the file.
    QCOMPARE(column(result.samples->times(1, 3)), column(exampleTimes));
    QCOMPARE(column(result.samples->distances(1, 3)), column(exampleDistances));
    QCOMPARE(fields(result.start), fields(exampleStart));
    QCOMPARE(fields(result.end), fields(exampleEnd));
}

void TestMeasurementReader::piecesCutAnywhereReadTheSame_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint32>("capacity");

    // Lines that end in every way, a refusal near the end, a line too long and a file too long.
    QTest::newRow("good, mixed line ends") << byteOrderMark + withLineFeeds(head) + "1; 12345;678\r\n2;12445;680\n"
                                           << 3;
    // Leaves "3; 12545;1x" as the last row, so the refusal comes after two good rows.
    QTest::newRow("damaged last row") << exampleBytes.chopped(5) + "x\r\n" << 3;
    QTest::newRow("row cut short") << exampleBytes.chopped(3) << 3;
    // The second long row has no line end, so this one is refused at the end of the file.
    QTest::newRow("rows of the longest length") << head + paddedRow(1024) + "\r\n" + paddedRow(1024, 2) << 3;
    QTest::newRow("empty line between rows") << head + "1; 12345;678\r\n\r\n2; 12445;680\r\n" << 3;
    // Breaks two rules at once, being 1034 bytes or so short of nothing legal: the cut must not
    // decide which of the two is reported.
    QTest::newRow("long line with binary data") << head + QByteArray(1030, ' ') + "\x01\r\n" << 3;
    QTest::newRow("too many rows") << exampleBytes << 2;
}

void TestMeasurementReader::piecesCutAnywhereReadTheSame() {
    QFETCH(QByteArray, bytes);
    QFETCH(qint32, capacity);

    // Parsing the bytes in one piece sets the standard for all the other sizes.
    SampleBlock whole(capacity);
    const QString expected = parseInPieces(bytes, bytes.size(), whole);
    // A size of 1 cuts between all bytes, also inside the byte-order mark and between a carriage
    // return and its line feed. The input is parsed once for each size, so the work grows with the
    // square of its length; cases should stay short.
    for (qsizetype pieceSize = 1; pieceSize < bytes.size(); ++pieceSize) {
        SampleBlock block(capacity);
        QCOMPARE(parseInPieces(bytes, pieceSize, block), expected);
        // The text alone is not enough: a refusal must also come after the same number of stored
        // rows.
        QCOMPARE(block.published(), whole.published());
    }
}

void TestMeasurementReader::refusesWhatIsNoFile_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("message");

    // Tells the test to create nothing under that name.
    constexpr qint64 noFile = -1;
    QTest::newRow("missing file") << QStringLiteral("missing.csv") << noFile
                                  << QStringLiteral("The file does not exist");
    QTest::newRow("missing folder") << QStringLiteral("missing/data.csv") << noFile
                                    << QStringLiteral("The file does not exist");
    QTest::newRow("folder") << QStringLiteral("folder") << noFile
                            << QStringLiteral("Not a file: folders, devices and pipes cannot be opened");
    // For a block of 3 rows no file may be larger than 4096 + 3 * 48 = 4240 bytes.
    QTest::newRow("too large") << QStringLiteral("large.csv") << qint64(4241)
                               << QStringLiteral(
                                      "The file is 4241 bytes, more than a measurement file of at most 3 rows can be "
                                      "(4240 bytes)");
}

void TestMeasurementReader::refusesWhatIsNoFile() {
    QFETCH(QString, name);
    QFETCH(qint64, size);
    QFETCH(QString, message);

    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    // Fills up with line feeds, which are accepted after the last row, so the size is the only
    // thing wrong with this file.
    if (size >= 0)
        createFile(dir.filePath(name), exampleBytes + QByteArray(size - exampleBytes.size(), '\n'));
    // The capacity of 3 sets the size limit that the message quotes.
    const MeasurementReadResult result = readMeasurementFile(dir.filePath(name), nullptr, 3);
    QCOMPARE(result.outcome, Outcome::Refused);
    QCOMPARE(result.message, message);
    QCOMPARE(result.line, qint64(0));
    QVERIFY(!result.samples);
}

void TestMeasurementReader::savedOpenedAndSavedAgainKeepsRowsAndStart() {
    // Enough rows for the file to be read in several pieces.
    constexpr qint32 rows = 200000;
    const std::vector<qint32> times = testValues(rows, 7919);
    const std::vector<qint32> distances = testValues(rows, -104729);
    QTemporaryDir dir;
    const QString saved = dir.filePath(QStringLiteral("saved.csv"));
    // A start in the first hour after midnight and with one digit of hundredths, so lost or added
    // zeros would show in the first line.
    const ClockTime start{0, 7, 59, 3};
    QVERIFY(writeMeasurementFile(saved, start, exampleEnd, times, distances).ok());

    JobProgress progress;
    const MeasurementReadResult opened = readMeasurementFile(saved, &progress);
    QVERIFY2(opened.ok(), qPrintable(opened.message));
    QCOMPARE(opened.rows, rows);
    QCOMPARE(column(opened.samples->times(1, rows)), times);
    QCOMPARE(column(opened.samples->distances(1, rows)), distances);
    // Progress counts rows, not bytes, and at the end the total agrees with the rows really found.
    QCOMPARE(progress.done(), qint64(rows));
    QCOMPARE(progress.total(), qint64(rows));

    const QString again = dir.filePath(QStringLiteral("again.csv"));
    // The end time is the present moment, so the second line differs between the two files and is
    // left out of the comparison below.
    QVERIFY(writeMeasurementFile(again, opened.start, ClockTime::now(), opened.samples->times(1, opened.rows),
                                 opened.samples->distances(1, opened.rows))
                .ok());
    const QByteArray before = contents(saved);
    const QByteArray after = contents(again);
    QCOMPARE(firstLine(after), QByteArrayLiteral("Start time:00:07:59:3\r\n"));
    QCOMPARE(firstLine(after), firstLine(before));
    QVERIFY(afterLine(after, 2) == afterLine(before, 2));
}

void TestMeasurementReader::cancelDuringSlowRead() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.csv"));
    constexpr qint32 rows = 200000;
    const std::vector<qint32> values = testValues(rows, 31);
    QVERIFY(writeMeasurementFile(path, exampleStart, exampleEnd, values, values).ok());

    // Each piece arrives only when the test lets it, as from a medium slower than anything the test could wait for.
    QSemaphore pieceRead;
    QSemaphore nextPiece;
    JobProgress progress;
    // Runs in the reader's thread: it reports that a piece is done and then waits until the test
    // lets it go on.
    progress.setStepHook([&] {
        pieceRead.release();
        nextPiece.acquire();
    });
    MeasurementReadResult result;
    // The result is written by the other thread and looked at only after wait() has returned, so
    // it needs no lock.
    QThread *reader = QThread::create([&] { result = readMeasurementFile(path, &progress); });
    reader->start();
    // A limit of 10 seconds makes a reader that never reports a failure instead of a hang.
    QVERIFY(pieceRead.tryAcquire(1, 10000));
    nextPiece.release();
    QVERIFY(pieceRead.tryAcquire(1, 10000));
    // The reader is stopped inside the hook after its second piece, so the count can't move while
    // it is taken.
    const qint64 rowsAtCancel = progress.done();
    QVERIFY(rowsAtCancel > 0 && rowsAtCancel < rows);
    QVERIFY(progress.total() > rowsAtCancel);
    // Has to come before the release: the reader must find the request when it wakes, or it could
    // read another piece first.
    progress.cancel();
    nextPiece.release();
    QVERIFY(reader->wait(10000));
    // The caller owns a thread made by QThread::create and may delete it only once it has
    // finished.
    delete reader;

    QCOMPARE(result.outcome, Outcome::Cancelled);
    QVERIFY(!result.samples);
    QVERIFY(result.message.isEmpty());
    // Not a row was read after the stop was asked for.
    QCOMPARE(progress.done(), rowsAtCancel);
}

void TestMeasurementReader::cancelAfterTheLastPiece() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.csv"));
    createFile(path, exampleBytes);
    JobProgress progress;
    // The example fits into one piece, so the request arrives when all rows have been read.
    progress.setStepHook([&] { progress.cancel(); });
    const MeasurementReadResult result = readMeasurementFile(path, &progress);

    QCOMPARE(progress.done(), qint64(exampleTimes.size()));
    // All three rows are done, yet the result is a cancelled one: the request is honoured up to
    // the very end.
    QCOMPARE(result.outcome, Outcome::Cancelled);
    QVERIFY(!result.samples);
}

// Rewritten in place, to the same length, after the first piece: its first rows were the old content's, its last the
// new content's, and every row on its own is good.
void TestMeasurementReader::fileRewrittenWhileReadIsRefused() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.csv"));
    constexpr qint32 rows = 200000;
    // Both values have four digits, so the two files are equally long and the size can't give the
    // change away.
    const std::vector<qint32> oldValues(rows, 1001);
    const std::vector<qint32> newValues(rows, 3380);
    QVERIFY(writeMeasurementFile(path, exampleStart, exampleEnd, oldValues, oldValues).ok());
    // Far enough in the past that the rewrite is seen whatever the file system's clock resolution.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
    file.close();
    const QString replacement = dir.filePath(QStringLiteral("new.csv"));
    QVERIFY(writeMeasurementFile(replacement, exampleStart, exampleEnd, newValues, newValues).ok());

    JobProgress progress;
    bool rewritten = false;
    progress.setStepHook([&] {
        // The hook runs after each piece, but the file is to be rewritten once; exchange() returns
        // the old value and so lets the first call alone through.
        if (std::exchange(rewritten, true))
            return;
        // ReadWrite does not empty the file as WriteOnly would. The object closes the file when
        // the hook returns, so the new bytes are written out before the reader goes on.
        QFile target(path);
        QVERIFY(target.open(QIODevice::ReadWrite));
        target.write(contents(replacement));
    });
    const MeasurementReadResult result = readMeasurementFile(path, &progress);
    // Without this, a read that never called the hook would not be told apart from one that
    // overlooked the change.
    QVERIFY(rewritten);
    QCOMPARE(result.outcome, Outcome::Refused);
    QCOMPARE(result.message, QStringLiteral("The file changed while it was read"));
    QVERIFY(!result.samples);
}

QTEST_GUILESS_MAIN(TestMeasurementReader)
#include "tst_measurement_reader.moc"
