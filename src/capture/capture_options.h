#pragma once

#include "serial_settings.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

// What distance-capture is asked to do, read from its command line.
struct CaptureOptions {
    enum class Action { Record, ListPorts, Recover, Help, Version };

    Action action = Action::Record;
    // The port and its line settings, with the port settings dialog's defaults.
    SerialSettings line;
    // Take at most one frame a period, the oldest waiting, as the window does; none: every whole frame as it arrives.
    std::optional<int> periodMs;
    // Where the parts go: a file name pattern, which may hold %Y %m %d %H %M %S (when the part began) and %n (its
    // number).
    QString outPattern;
    // A part ends after this many rows, or at whole multiples of this many seconds of the wall clock; 0: not.
    qint32 splitRows = 0;
    qint64 splitEverySeconds = 0;
    // The recording ends by itself after this long, or this many samples; 0: not.
    qint64 durationSeconds = 0;
    qint64 count = 0;
    bool quiet = false;
    // --recover: the folder whose left parts are to be completed.
    QString recoverFolder;
};

// The options, or why the command line is not one distance-capture takes.
struct ParsedCaptureOptions {
    CaptureOptions options;
    QString error;
    bool ok() const { return error.isEmpty(); }
};

// The default file name pattern: the window's default file name, with the date and time the part began and its
// number, and no character Windows refuses in a name.
QString defaultPartPattern();

// Reads `arguments`, the program's name first.
ParsedCaptureOptions parseCaptureOptions(const QStringList &arguments);

// What --help prints: every option, the exit codes and an example.
QString captureUsage();
