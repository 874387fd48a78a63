#include "measurement_parser.h"

#include "measurement_lines.h"

#include <QByteArray>
#include <QByteArrayView>

#include <charconv>
#include <cstring>
#include <limits>

namespace {

using namespace MeasurementLines;

constexpr QByteArrayView byteOrderMark("\xEF\xBB\xBF");

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

const char *skipBlanks(const char *p) {
    while (isBlank(*p))
        ++p;
    return p;
}

QByteArrayView trimmed(const char *begin, const char *end) {
    while (begin != end && isBlank(*begin))
        ++begin;
    while (end != begin && isBlank(end[-1]))
        --end;
    return QByteArrayView(begin, end - begin);
}

// What is wrong with a row, in the order a reader meets it.
enum class RowFault {
    None,
    RowNumber,
    FirstSemicolon,
    Time,
    TimeRange,
    SecondSemicolon,
    Distance,
    DistanceRange,
    LineEnd,
};

struct Row {
    RowFault fault = RowFault::None;
    // Just after the row's line end.
    const char *next = nullptr;
    qint64 number = 0;
    qint32 time = 0;
    qint32 distance = 0;
};

// Reads a semicolon and the number after it into value, with blanks around either, from p on; on success p is left just
// after the number. The row's line end must come before stop, so that it ends every scan without a bound check of its
// own: this runs twice per row of files of ten million.
RowFault readField(const char *&p, const char *stop, qint32 &value, RowFault noSemicolon, RowFault noNumber,
                   RowFault outOfRange) {
    p = skipBlanks(p);
    if (*p != separator)
        return noSemicolon;
    const auto number = std::from_chars(skipBlanks(p + 1), stop, value);
    if (number.ec == std::errc::result_out_of_range)
        return outOfRange;
    if (number.ec != std::errc())
        return noNumber;
    p = number.ptr;
    return RowFault::None;
}

// Reads the fields of a row after its row number, from p on, into row, with the same bound as readField.
void parseFields(Row &row, const char *p, const char *stop) {
    row.fault = readField(p, stop, row.time, RowFault::FirstSemicolon, RowFault::Time, RowFault::TimeRange);
    if (row.fault == RowFault::None)
        row.fault =
            readField(p, stop, row.distance, RowFault::SecondSemicolon, RowFault::Distance, RowFault::DistanceRange);
    if (row.fault != RowFault::None)
        return;
    p = skipBlanks(p);
    if (*p == '\r')
        ++p;
    if (*p != '\n') {
        row.fault = RowFault::LineEnd;
        return;
    }
    row.next = p + 1;
}

// Reads the row that starts at p, with the same bound as parseFields.
Row parseRow(const char *p, const char *stop) {
    Row row;
    const auto number = std::from_chars(skipBlanks(p), stop, row.number);
    if (number.ec != std::errc())
        row.fault = RowFault::RowNumber;
    else
        parseFields(row, number.ptr, stop);
    return row;
}

QString expectedRowNumber(qint64 number) {
    return QStringLiteral("expected row number ") + QString::number(number);
}

// What is wrong with a row where row number `expected` belongs; empty for a good row.
QString rowRefusal(const Row &row, qint64 expected) {
    if (row.fault == RowFault::RowNumber)
        return expectedRowNumber(expected) + QStringLiteral(" before the first semicolon");
    if (row.number != expected)
        return expectedRowNumber(expected) + QStringLiteral(", found ") + QString::number(row.number);
    const QString range = QStringLiteral(" is out of range (-2147483648 to 2147483647)");
    switch (row.fault) {
    case RowFault::None:
    case RowFault::RowNumber:
        return QString();
    case RowFault::FirstSemicolon:
        return QStringLiteral("expected a semicolon after the row number");
    case RowFault::Time:
        return QStringLiteral("expected a number after the first semicolon");
    case RowFault::TimeRange:
        return QStringLiteral("the number after the first semicolon") + range;
    case RowFault::SecondSemicolon:
        return QStringLiteral("expected a second semicolon after the time");
    case RowFault::Distance:
        return QStringLiteral("expected a number after the second semicolon");
    case RowFault::DistanceRange:
        return QStringLiteral("the number after the second semicolon") + range;
    case RowFault::LineEnd:
        return QStringLiteral("expected the end of the line after the distance");
    }
    return QString();
}

// The characters of the line [begin, newline), newline pointing at its line feed: its carriage return not counted.
qsizetype lineLength(const char *begin, const char *newline) {
    return newline - begin - (newline != begin && newline[-1] == '\r' ? 1 : 0);
}

QString tooLong() {
    return QStringLiteral("expected a line of at most %1 characters").arg(MeasurementParser::maxLineLength);
}

const QString &foundEnd() {
    static const QString text = QStringLiteral(", found the end of the file");
    return text;
}

// The clock fields as the export writes them (or with one digit where it writes two): hours, minutes, seconds and
// hundredths of a second.
std::optional<ClockTime> clockTime(QByteArrayView text, QByteArrayView label) {
    if (!text.startsWith(label))
        return std::nullopt;
    constexpr int largest[] = {23, 59, 59, 99};
    quint16 fields[4] = {};
    qsizetype at = label.size();
    for (int k = 0; k < 4; ++k) {
        if (k > 0 && (at == text.size() || text[at++] != ':'))
            return std::nullopt;
        int value = 0;
        int digits = 0;
        for (; digits < 2 && at < text.size() && text[at] >= '0' && text[at] <= '9'; ++digits)
            value = value * 10 + (text[at++] - '0');
        if (digits == 0 || value > largest[k])
            return std::nullopt;
        fields[k] = quint16(value);
    }
    if (at != text.size())
        return std::nullopt;
    return ClockTime{fields[0], fields[1], fields[2], fields[3]};
}

// The fields of a header line, without the blanks around them.
QList<QByteArray> headerFields(QByteArrayView text) {
    QList<QByteArray> fields = text.toByteArray().split(separator);
    for (QByteArray &field : fields)
        field = field.trimmed();
    return fields;
}

bool isHeader(QByteArrayView text) {
    return headerFields(text) == headerFields(header);
}

QString expectedHeadLine(qint64 line) {
    switch (line) {
    case 1:
        return QStringLiteral("expected the start time, as in \"") + QLatin1String(startLabel) +
               QStringLiteral("09:05:03:7\"");
    case 2:
        return QStringLiteral("expected the end time, as in \"") + QLatin1String(endLabel) +
               QStringLiteral("10:15:42:58\"");
    default:
        return QStringLiteral("expected the column header \"") +
               QString::fromLatin1(header.toByteArray().simplified()) + QLatin1Char('"');
    }
}

} // namespace

MeasurementParser::MeasurementParser(SampleBlock &samples) : m_samples(samples) {}

const char *MeasurementParser::feed(const char *begin, const char *end) {
    if (m_refusal)
        return begin;
    const char *last = end;
    while (last != begin && last[-1] != '\n')
        --last;
    const char *p = begin;
    while (p != last && !m_refusal) {
        if (m_stage == Stage::Rows && (p = takeRows(p, last)) == last)
            break;
        const char *newline = static_cast<const char *>(std::memchr(p, '\n', std::size_t(last - p)));
        takeLine(p, newline);
        p = newline + 1;
    }
    if (!m_refusal && end - last > longestUnfinishedLine)
        refuseLine(last, last + longestUnfinishedLine, tooLong());
    return last;
}

const char *MeasurementParser::takeRows(const char *begin, const char *end) {
    const char *p = begin;
    while (p != end) {
        const char *number = skipBlanks(p);
        if (!m_nextRowText.startsAt(number))
            break;
        Row row;
        parseFields(row, number + m_nextRowText.size(), end);
        if (row.fault != RowFault::None || lineLength(p, row.next - 1) > maxLineLength)
            break;
        store(row.time, row.distance);
        p = row.next;
    }
    m_line = headLines + m_rows;
    return p;
}

void MeasurementParser::store(qint32 time, qint32 distance) {
    // A full block stores nothing more; the rows are still counted for the refusal at the end.
    m_samples.append(time, distance);
    ++m_rows;
    m_nextRowText.countUp();
}

void MeasurementParser::takeLine(const char *begin, const char *newline) {
    // Measured and searched for binary data as feed() does with a line that has not ended yet, so that where the pieces
    // are cut changes nothing.
    if (lineLength(begin, newline) > maxLineLength) {
        refuseLine(begin, begin + longestUnfinishedLine, tooLong());
        return;
    }
    if (m_line == 0 && QByteArrayView(begin, newline - begin).startsWith(byteOrderMark))
        begin += byteOrderMark.size();
    const char *contentEnd = newline != begin && newline[-1] == '\r' ? newline - 1 : newline;
    const QByteArrayView text = trimmed(begin, contentEnd);
    switch (m_stage) {
    case Stage::StartLine:
    case Stage::EndLine:
        if (const auto time = clockTime(text, m_stage == Stage::StartLine ? startLabel : endLabel)) {
            (m_stage == Stage::StartLine ? m_start : m_end) = *time;
            m_stage = m_stage == Stage::StartLine ? Stage::EndLine : Stage::Header;
            break;
        }
        refuseLine(begin, contentEnd, expectedHeadLine(m_line + 1));
        return;
    case Stage::Header:
        if (!isHeader(text)) {
            refuseLine(begin, contentEnd, expectedHeadLine(m_line + 1));
            return;
        }
        m_stage = Stage::Rows;
        break;
    case Stage::Rows:
        if (!text.isEmpty()) {
            takeRowLine(begin, newline);
            break;
        }
        if (m_rows == 0) {
            refuse(m_line + 1, expectedRowNumber(1) + QStringLiteral(", found an empty line"));
            return;
        }
        m_stage = Stage::AfterRows;
        m_firstEmptyLine = m_line + 1;
        break;
    case Stage::AfterRows:
        takeLineAfterRows(begin, newline, text.isEmpty());
        break;
    }
    if (!m_refusal)
        ++m_line;
}

void MeasurementParser::takeRowLine(const char *begin, const char *newline) {
    const Row row = parseRow(begin, newline + 1);
    if (const QString refused = rowRefusal(row, m_rows + 1); !refused.isEmpty()) {
        refuseLine(begin, newline, refused);
        return;
    }
    store(row.time, row.distance);
}

void MeasurementParser::takeLineAfterRows(const char *begin, const char *newline, bool empty) {
    if (empty)
        return;
    // A row that goes on where the rows stopped shows an empty line among them; anything else is a trailer.
    if (rowRefusal(parseRow(begin, newline + 1), m_rows + 1).isEmpty())
        refuse(m_firstEmptyLine, expectedRowNumber(m_rows + 1) + QStringLiteral(", found an empty line"));
    else
        refuseLine(begin, newline, QStringLiteral("expected nothing but empty lines after the last row"));
}

void MeasurementParser::finish(const char *begin, const char *end) {
    if (m_refusal)
        return;
    const QByteArrayView rest(begin, end - begin);
    if (m_line == 0 && (rest.isEmpty() || rest == byteOrderMark)) {
        refuse(0, QStringLiteral("The file is empty"));
        return;
    }
    if (!trimmed(begin, end).isEmpty()) {
        if (m_stage == Stage::Rows && beginsNextRow(begin, end)) {
            refuse(m_line + 1, QStringLiteral("expected a line end, found the end of the file"));
            return;
        }
        // Anything else is taken as a whole line first, so that what is wrong with it is named.
        const QByteArray line = rest.toByteArray() + '\n';
        takeLine(line.constData(), line.constData() + rest.size());
        if (!m_refusal)
            refuse(m_line, QStringLiteral("expected a line end, found the end of the file"));
        return;
    }
    switch (m_stage) {
    case Stage::StartLine:
    case Stage::EndLine:
    case Stage::Header:
        refuse(m_line + 1, expectedHeadLine(m_line + 1) + foundEnd());
        return;
    case Stage::Rows:
    case Stage::AfterRows:
        break;
    }
    if (m_rows == 0)
        refuse(m_line + 1, expectedRowNumber(1) + foundEnd());
    else if (m_rows > m_samples.capacity())
        refuse(headLines + m_samples.capacity() + 1,
               QStringLiteral("the file holds %1 rows, more than the %2 a recording can hold")
                   .arg(QString::number(m_rows), QString::number(m_samples.capacity())));
}

bool MeasurementParser::beginsNextRow(const char *begin, const char *end) const {
    const char *p = begin;
    const auto blanks = [&] {
        while (p != end && isBlank(*p))
            ++p;
        return p == end;
    };
    // A field so far: a sign and digits that may still become a number in range.
    const auto number = [&] {
        if (p != end && *p == '-')
            ++p;
        qint64 value = 0;
        int digits = 0;
        for (; p != end && *p >= '0' && *p <= '9'; ++p, ++digits) {
            value = value * 10 + (*p - '0');
            if (value > qint64(std::numeric_limits<qint32>::max()) + 1)
                return false;
        }
        return digits > 0 || p == end;
    };
    if (blanks())
        return true;
    // The row number, as far as it goes.
    const QByteArray expected = QByteArray::number(m_rows + 1);
    qsizetype digits = 0;
    for (; p != end && *p >= '0' && *p <= '9'; ++p, ++digits) {
        if (digits == expected.size() || *p != expected[digits])
            return false;
    }
    if (p == end)
        return true;
    if (digits != expected.size())
        return false;
    for (int field = 0; field < 2; ++field) {
        if (blanks())
            return true;
        if (*p++ != separator)
            return false;
        if (blanks())
            return true;
        if (!number())
            return false;
        if (p == end)
            return true;
    }
    if (blanks())
        return true;
    return *p == '\r' && p + 1 == end;
}

void MeasurementParser::refuse(qint64 line, const QString &text) {
    m_refusal = MeasurementRefusal{
        line, line == 0 ? text : QStringLiteral("Line ") + QString::number(line) + QStringLiteral(": ") + text};
}

void MeasurementParser::refuseLine(const char *begin, const char *end, const QString &expected) {
    for (const char *p = begin; p != end; ++p) {
        const auto byte = static_cast<unsigned char>(*p);
        if ((byte < 0x20 && byte != '\t' && byte != '\r') || byte == 0x7F) {
            const QString hex = QString::number(byte, 16).toUpper().rightJustified(2, QLatin1Char('0'));
            refuse(m_line + 1, QStringLiteral("expected text, found binary data (byte 0x%1)").arg(hex));
            return;
        }
    }
    refuse(m_line + 1, expected);
}
