#pragma once

#include "recording_integrity.h"

#include <QElapsedTimer>
#include <QString>

#include <cstdio>

// What distance-capture tells on its standard error. On a terminal: one status line, redrawn at most four times a
// second, with the chart window's integrity figures and the current part, and the events above it. Elsewhere (a
// service's journal, a pipe): no redrawing, one plain line per event and a summary line every ten minutes. Quiet: only
// errors.
class ConsoleStatus {
public:
    enum class Mode { Terminal, Lines, Quiet };

    ConsoleStatus(std::FILE *stream, Mode mode);
    // Terminal when the stream is one, else Lines; Quiet when asked.
    static Mode modeFor(std::FILE *stream, bool quiet);

    // Something happened: a line of its own.
    void event(const QString &text);
    // Something went wrong: a line of its own even when quiet.
    void error(const QString &text);
    // The figures now, and what is being written. Shown at the pace of the mode.
    void status(const IntegrityFigures &figures, const QString &part);
    // The status line is done with: the terminal's next line starts clean.
    void finish();

private:
    void write(const QString &line);
    void clearStatusLine();

    std::FILE *m_stream;
    Mode m_mode;
    QElapsedTimer m_sinceShown;
    QString m_shown;
};
