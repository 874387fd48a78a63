/*
 * Checks how a chunk of device text is cut into a frame and how the number texts in it are read.
 * ParseDeviceFrame finds the first "YY", "T" and "E", cuts the period and time texts out between
 * them, gives both as numbers and says whether the chunk is accepted. readDeviceNumber is then
 * tested on its own with prefixes, blanks, signs and overflow. Each test runs once per row of the
 * function that has its name plus _data.
 */
#include "device_number.h"
#include "frame_parser.h"

#include <QTest>

class FrameParserTest : public QObject {
    Q_OBJECT
private slots:
    void parsesChunk_data();
    void parsesChunk();
    void readsNumber_data();
    void readsNumber();
};

// Marker positions count from 1, and 0 means not found. In "YY123T456E" they are 1, 6 and 10, so
// the period is 6-1-2 = 3 characters from position 3 and the time is 10-6-1 = 3 characters from
// position 7.
void FrameParserTest::parsesChunk_data() {
    QTest::addColumn<QByteArray>("chunk");
    QTest::addColumn<int>("poczYY");
    QTest::addColumn<int>("poczT");
    QTest::addColumn<int>("poczE");
    QTest::addColumn<QByteArray>("period");
    QTest::addColumn<QByteArray>("time");
    QTest::addColumn<int>("distance");
    QTest::addColumn<int>("deviceMs");
    QTest::addColumn<bool>("accepted");

    // p, q and r are the positions of "YY", "T" and "E". The values must be streamed in the order
    // of the columns above; swapping two int columns would still compile and run.
    auto row = [](const char *name, const QByteArray &chunk, int p, int q, int r, const QByteArray &period,
                  const QByteArray &time, int distance, int ms, bool accepted) {
        QTest::newRow(name) << chunk << p << q << r << period << time << distance << ms << accepted;
    };
    row("one frame", "YY123T456E", 1, 6, 10, "123", "456", 123, 456, true);
    row("line end after", "YY123T456E\r\n", 1, 6, 10, "123", "456", 123, 456, true);
    row("line end before", "\r\nYY123T456E", 3, 8, 12, "123", "456", 123, 456, true);
    row("second frame ignored", "YY123T456EYY124T556E", 1, 6, 10, "123", "456", 123, 456, true);
    // The markers are searched independently, so they can be out of order. Here the period length
    // is 2-7-2, below zero, which gives an empty text and distance 0. In the next row "E" comes
    // before "T" and empties the time in the same way.
    row("starts with a frame tail", "3T456EYY124T556E", 7, 2, 6, "", "456", 0, 456, false);
    row("tail with markers out of order", "56EYY124T556E", 4, 9, 3, "124", "", 124, 0, false);
    row("frame cut short", "YY123T45", 1, 6, 0, "123", "", 123, 0, false);
    // Without "YY" the fields are cut all the same, but the chunk is a frame's tail and is not kept.
    row("first Y lost", "Y123T456E", 0, 5, 9, "123", "456", 123, 456, false);
    // A missing "YY" enters the same sum as position 0, so the cut starts at position 2: the "1"
    // is lost and 23 is left.
    row("no start marker", "123T456E", 0, 4, 8, "23", "456", 23, 456, false);
    row("three Ys", "YYY123T456E", 1, 7, 11, "Y123", "456", 0, 456, false);
    row("lower case markers", "yy123t456e", 0, 0, 0, "", "", 0, 0, false);
    row("empty chunk", "", 0, 0, 0, "", "", 0, 0, false);
    // Both limits are strict: the distance must be above 5 and the time above 110, as the next two
    // rows show.
    row("smallest accepted", "YY6T111E", 1, 4, 8, "6", "111", 6, 111, true);
    row("time exactly 110", "YY6T110E", 1, 4, 8, "6", "110", 6, 110, false);
    row("distance exactly 5", "YY5T456E", 1, 4, 8, "5", "456", 5, 456, false);
    row("leading zeros kept in texts", "YY007T000456E", 1, 6, 13, "007", "000456", 7, 456, true);
    row("leading blanks", "YY 123T 456E", 1, 7, 12, " 123", " 456", 123, 456, true);
    row("trailing blanks", "YY123 T456 E", 1, 7, 12, "123 ", "456 ", 0, 0, false);
    row("negative distance", "YY-12T456E", 1, 6, 10, "-12", "456", -12, 456, false);
    row("plus sign", "YY+12T456E", 1, 6, 10, "+12", "456", 12, 456, true);
    row("hex distance", "YYx1AT456E", 1, 6, 10, "x1A", "456", 26, 456, true);
    row("binary distance", "YY%110T456E", 1, 7, 11, "%110", "456", 6, 456, true);
    row("E inside the distance", "YY1ET456E", 1, 5, 4, "1E", "", 0, 0, false);
    row("time of 2^31 wraps negative", "YY12T2147483648E", 1, 5, 16, "12", "2147483648", 12, int(-2147483647 - 1),
        false);
    row("time of 2^32 + 111 keeps low bits", "YY12T4294967407E", 1, 5, 16, "12", "4294967407", 12, 111, true);
    // The lengths are given because a QByteArray built from a plain literal ends at the first NUL.
    // The period text keeps all 4 bytes, but its number stops at the NUL and is 12.
    row("NUL inside a frame",
        QByteArray("YY12\0"
                   "9T456E",
                   11),
        1, 7, 11,
        QByteArray("12\0"
                   "9",
                   4),
        "456", 12, 456, true);
}

void FrameParserTest::parsesChunk() {
    QFETCH(QByteArray, chunk);
    FrameFields fields;
    const bool accepted = ParseDeviceFrame(chunk, fields);
    // The fields are compared for refused chunks too, since they are filled either way. The casts
    // matter: QTEST needs the exact type of the column.
    QTEST(int(fields.POCZ), "poczYY");
    QTEST(int(fields.POCZ1), "poczT");
    QTEST(int(fields.POCZ2), "poczE");
    QTEST(fields.PERIOD, "period");
    QTEST(fields.TIME1, "time");
    QTEST(int(fields.ODLEGLOSC), "distance");
    QTEST(int(fields.CZAS), "deviceMs");
    QTEST(accepted, "accepted");
}

void FrameParserTest::readsNumber_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("value");

    QTest::newRow("plain") << QByteArray("456") << 456;
    QTest::newRow("empty") << QByteArray() << 0;
    QTest::newRow("blanks and tabs before") << QByteArray(" \t 42") << 42;
    // Blanks may lead but not follow. A text that is not a number reads as 0, just like a real
    // zero.
    QTest::newRow("blank after") << QByteArray("42 ") << 0;
    QTest::newRow("sign only") << QByteArray("-") << 0;
    QTest::newRow("two signs") << QByteArray("+-5") << 0;
    QTest::newRow("dollar hex") << QByteArray("$ff") << 255;
    QTest::newRow("0x hex") << QByteArray("0x1F") << 31;
    QTest::newRow("0X hex") << QByteArray("0X1f") << 31;
    QTest::newRow("X hex") << QByteArray("X10") << 16;
    QTest::newRow("negative hex") << QByteArray("-$10") << -16;
    QTest::newRow("prefix only") << QByteArray("$") << 0;
    QTest::newRow("octal") << QByteArray("&17") << 15;
    QTest::newRow("octal rejects 8") << QByteArray("&18") << 0;
    QTest::newRow("binary rejects 2") << QByteArray("%102") << 0;
    QTest::newRow("hex digit in decimal") << QByteArray("1A") << 0;
    QTest::newRow("many leading zeros") << QByteArray("0000000000000000000000000000000000000000000012") << 12;
    QTest::newRow("NUL ends the number") << QByteArray("12\0"
                                                       "x",
                                                       4)
                                         << 12;
    // The value is read in 64 bits and its low 32 bits are kept as a signed number: 2^63-1 has
    // them all set, hence -1.
    QTest::newRow("largest signed 64-bit") << QByteArray("9223372036854775807") << -1;
    QTest::newRow("signed 64-bit overflow") << QByteArray("9223372036854775808") << 0;
    QTest::newRow("negative wraps to low bits") << QByteArray("-4294967297") << -1;
    // Wrapping would give -1 here, so the 0 shows that the text was refused.
    QTest::newRow("below smallest") << QByteArray("-9223372036854775809") << 0;
    QTest::newRow("largest unsigned hex") << QByteArray("$FFFFFFFFFFFFFFFF") << -1;
    QTest::newRow("hex overflow") << QByteArray("$10000000000000000") << 0;
    QTest::newRow("2^32 + 111") << QByteArray("4294967407") << 111;
    // 252 zeros and three digits make 255 characters, the longest text that is read; one more
    // gives 0.
    QTest::newRow("255 characters") << QByteArray(252, '0').append("123") << 123;
    QTest::newRow("256 characters") << QByteArray(253, '0').append("123") << 0;
}

void FrameParserTest::readsNumber() {
    QFETCH(QByteArray, text);
    QTEST(int(readDeviceNumber(text)), "value");
}

QTEST_APPLESS_MAIN(FrameParserTest)
#include "tst_frame_parser.moc"
