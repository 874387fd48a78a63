#pragma once

#include "clock_time.h"
#include "sample_block.h"

#include <QString>
#include <QtGlobal>

#include <cstring>
#include <optional>

// Why a measurement file was refused.
struct MeasurementRefusal {
    // The line the message names, counted from 1; 0 when the message is about the file as a whole.
    qint64 line = 0;
    QString message;
};

// Reads the text of a measurement file as it arrives, in pieces cut anywhere: the start and end times, the header and
// the rows, whose samples it appends to a block as it goes, so that they are never held twice. It takes what the
// export writes and what a spreadsheet makes of it when it saves the file again: line ends of LF alone, a UTF-8
// byte-order mark, empty lines after the rows and blanks around the fields. Anything else is refused at the first line
// that shows it, with a message that names the line and what was expected there.
//
// Rows beyond the block's capacity are checked and counted but not stored, so that a file too long to hold is refused
// with the number of rows it has.
class MeasurementParser {
public:
    // The longest line taken, in characters without its line end. The export's longest line is its header, of 49, and
    // a row has at most 32; the rest leaves room for the blanks a spreadsheet may put around the fields. A longer line
    // is refused before it is read to its end, which binary data may never reach.
    static constexpr qsizetype maxLineLength = 1024;
    // What a line may hold before its line feed arrives, a carriage return included, before it is known to be too long.
    static constexpr qsizetype longestUnfinishedLine = maxLineLength + 1;
    // The start line, the end line and the header.
    static constexpr qint64 headLines = 3;

    explicit MeasurementParser(SampleBlock &samples);
    Q_DISABLE_COPY_MOVE(MeasurementParser)

    // Takes the lines that end in [begin, end) and returns where the rest begins: the start of a line that the next
    // piece continues, to be given again in front of it. Takes nothing once something was refused.
    const char *feed(const char *begin, const char *end);
    // The file ends, and [begin, end) is what followed its last line end.
    void finish(const char *begin, const char *end);

    const std::optional<MeasurementRefusal> &refusal() const { return m_refusal; }
    // The rows taken so far, those beyond the block's capacity included.
    qint64 rows() const { return m_rows; }
    ClockTime startTime() const { return m_start; }
    ClockTime endTime() const { return m_end; }

private:
    enum class Stage { StartLine, EndLine, Header, Rows, AfterRows };

    // The decimal text of the next row number, counted along with the rows: matching it costs less than reading the
    // number, and most of a file's rows are read this way.
    class NextRowText {
    public:
        int size() const { return m_size; }
        // Whether the text at p is this number, not followed by a further digit. Stops at the first difference, so
        // that a line end stops it.
        bool startsAt(const char *p) const {
            for (int k = 0; k < m_size; ++k)
                if (p[k] != m_digits[k])
                    return false;
            return p[m_size] < '0' || p[m_size] > '9';
        }
        void countUp() {
            int k = m_size - 1;
            for (; k >= 0 && m_digits[k] == '9'; --k)
                m_digits[k] = '0';
            if (k >= 0) {
                ++m_digits[k];
                return;
            }
            std::memmove(m_digits + 1, m_digits, std::size_t(m_size++));
            m_digits[0] = '1';
        }

    private:
        // Enough for any row number up to the block's capacity and the count of rows beyond it.
        char m_digits[20] = {'1'};
        int m_size = 1;
    };

    // Takes good rows from begin on and returns the start of the first line that is not one, or end.
    const char *takeRows(const char *begin, const char *end);
    // Takes the line [begin, newline), newline pointing at its line end, whatever it holds.
    void takeLine(const char *begin, const char *newline);
    void takeRowLine(const char *begin, const char *newline);
    void takeLineAfterRows(const char *begin, const char *newline, bool empty);
    // Whether [begin, end) is the beginning of the next row: a file cut inside it.
    bool beginsNextRow(const char *begin, const char *end) const;
    void store(qint32 time, qint32 distance);
    void refuse(qint64 line, const QString &text);
    // Refuses the line [begin, end) for what it holds; binary data is named as such, whatever was expected.
    void refuseLine(const char *begin, const char *end, const QString &expected);

    SampleBlock &m_samples;
    Stage m_stage = Stage::StartLine;
    // Lines taken so far.
    qint64 m_line = 0;
    qint64 m_rows = 0;
    // The first of the empty lines after the rows.
    qint64 m_firstEmptyLine = 0;
    NextRowText m_nextRowText;
    ClockTime m_start;
    ClockTime m_end;
    std::optional<MeasurementRefusal> m_refusal;
};
