/*
 * Turns the command line into CaptureOptions or a single error text, and supplies the help text.
 * Reading goes in stages: the syntax, then the actions that need no port, then the recording's
 * settings one after the other. The first refusal ends the reading, so later mistakes stay
 * unreported until that one is mended. The helpers only signal a bad value, and
 * parseCaptureOptions words the message. Baud rates are checked and listed in the help from the
 * same list, so the two agree.
 */
#include "capture_options.h"

#include "capture_exit.h"
#include "sample_block.h"

#include <QCommandLineParser>
#include <QRegularExpression>

namespace {

// "90", "90s", "30m", "1h", "1d": a whole number of seconds, minutes, hours or days; 0 when it is none.
qint64 durationSeconds(const QString &text) {
    // At most nine digits keep the product within 64 bits: 999,999,999 days are about 8.6e13
    // seconds. A sign, a fraction or a compound such as "1h30m" does not match.
    static const QRegularExpression form(QStringLiteral("^(\\d{1,9})([smhd]?)$"));
    const QRegularExpressionMatch match = form.match(text.trimmed());
    if (!match.hasMatch())
        return 0;
    const qint64 value = match.captured(1).toLongLong();
    const QString unit = match.captured(2);
    // No unit counts as seconds, so "90" and "90s" both give 90, while "30m" gives 30 * 60 = 1800.
    const qint64 factor = unit == QLatin1String("d")   ? 86400
                          : unit == QLatin1String("h") ? 3600
                          : unit == QLatin1String("m") ? 60
                                                       : 1;
    // "0" and "0h" give 0 as well, so callers cannot tell them from malformed text and refuse
    // both.
    return value * factor;
}

// A whole number from `lowest` to `highest`, or none.
std::optional<qint64> wholeNumber(const QString &text, qint64 lowest, qint64 highest) {
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    // `ok` is false for text that is no number and for one too large for 64 bits, so an overflow
    // is refused rather than cut. Both bounds are allowed values.
    if (!ok || value < lowest || value > highest)
        return std::nullopt;
    return value;
}

// Finds the enumerator whose text in listTexts<E>() equals `text`, in either case, so "none" finds
// "None".
template <typename E> std::optional<E> listValue(const QString &text) {
    const QStringList texts = listTexts<E>();
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (texts[i].compare(text, Qt::CaseInsensitive) == 0)
            return static_cast<E>(i);
    }
    return std::nullopt;
}

QString oneOf(const QStringList &texts) {
    return texts.join(QStringLiteral(", "));
}

} // namespace

QString defaultPartPattern() {
    return QStringLiteral("vorn_data_%Y-%m-%d_%H-%M-%S_part%n.csv");
}

ParsedCaptureOptions parseCaptureOptions(const QStringList &arguments) {
    QCommandLineParser parser;
    // Registers an option and returns it for the lookups below. An empty value name makes it a
    // plain flag; with a name, the parser demands a value. The description stays empty because
    // captureUsage writes the help.
    const auto option = [&](const char *name, bool takesValue) {
        const QCommandLineOption added(QLatin1String(name), QString(),
                                       takesValue ? QStringLiteral("value") : QString());
        parser.addOption(added);
        return added;
    };
    const QCommandLineOption port = option("port", true), baud = option("baud", true),
                             dataBits = option("data-bits", true), parity = option("parity", true),
                             stopBits = option("stop-bits", true), flow = option("flow", true),
                             listPorts = option("list-ports", false), period = option("period", true),
                             out = option("out", true), splitRows = option("split-rows", true),
                             splitEvery = option("split-every", true), duration = option("duration", true),
                             count = option("count", true), quiet = option("quiet", false),
                             recover = option("recover", true), help = option("help", false),
                             version = option("version", false);

    ParsedCaptureOptions parsed;
    CaptureOptions &o = parsed.options;
    // Sets the error and returns a copy of `parsed`. Its options may be half filled by then, so a
    // caller must look at ok() before using them.
    const auto refuse = [&](const QString &why) {
        parsed.error = why;
        return parsed;
    };
    // parse() only reports an unknown option or a missing value, where process() would print a
    // message and end the program itself.
    if (!parser.parse(arguments))
        return refuse(parser.errorText());
    if (!parser.positionalArguments().isEmpty())
        return refuse(QStringLiteral("unexpected argument: %1").arg(parser.positionalArguments().constFirst()));

    // From here to --recover, the first action found wins: help, version, list-ports, recover.
    // Each returns before the port is asked for, and the recording options beside it go unchecked.
    // Syntax errors and stray arguments have already been refused, even next to --help.
    if (parser.isSet(help)) {
        o.action = CaptureOptions::Action::Help;
        return parsed;
    }
    if (parser.isSet(version)) {
        o.action = CaptureOptions::Action::Version;
        return parsed;
    }
    if (parser.isSet(listPorts)) {
        o.action = CaptureOptions::Action::ListPorts;
        return parsed;
    }
    if (parser.isSet(recover)) {
        o.action = CaptureOptions::Action::Recover;
        o.recoverFolder = parser.value(recover);
        // `--recover=` counts as set but carries no folder, so the empty value is tested apart
        // from isSet.
        if (o.recoverFolder.isEmpty())
            return refuse(QStringLiteral("--recover needs a folder"));
        return parsed;
    }

    // Only recording gets this far, and it cannot do without a port. A name of nothing but spaces
    // counts as missing.
    if (!parser.isSet(port) || parser.value(port).trimmed().isEmpty())
        return refuse(QStringLiteral("--port is missing: the serial port the device is on"));
    o.line.Device = parser.value(port).trimmed();
    // An option that was not given leaves the default of SerialSettings in place; this holds for
    // all the line settings below. For an option given twice, value() returns the last.
    if (parser.isSet(baud)) {
        const auto value = listValue<TBaudRate>(parser.value(baud));
        if (!value)
            return refuse(QStringLiteral("--baud must be one of %1").arg(oneOf(listTexts<TBaudRate>())));
        o.line.BaudRate = *value;
    }
    if (parser.isSet(dataBits)) {
        const auto value = listValue<TDataBits>(parser.value(dataBits));
        if (!value)
            return refuse(QStringLiteral("--data-bits must be one of %1").arg(oneOf(listTexts<TDataBits>())));
        o.line.DataBits = *value;
    }
    if (parser.isSet(parity)) {
        const auto value = listValue<TParity>(parser.value(parity));
        if (!value)
            return refuse(QStringLiteral("--parity must be one of %1").arg(oneOf(listTexts<TParity>())));
        o.line.Parity = *value;
    }
    if (parser.isSet(stopBits)) {
        const auto value = listValue<TStopBits>(parser.value(stopBits));
        if (!value)
            return refuse(QStringLiteral("--stop-bits must be one of %1").arg(oneOf(listTexts<TStopBits>())));
        o.line.StopBits = *value;
    }
    if (parser.isSet(flow)) {
        const auto value = listValue<TFlowControl>(parser.value(flow));
        if (!value)
            return refuse(QStringLiteral("--flow must be one of %1").arg(oneOf(listTexts<TFlowControl>())));
        o.line.FlowControl = *value;
    }
    if (parser.isSet(period)) {
        // The range check comes before the cast to int, so the cast loses nothing. Without
        // --period, periodMs stays empty, which means every whole frame is taken.
        const auto value = wholeNumber(parser.value(period), 1, 1000);
        if (!value)
            return refuse(QStringLiteral("--period must be a whole number of milliseconds from 1 to 1000"));
        o.periodMs = int(*value);
    }
    // Only an absent --out gets the default pattern; an empty one is refused below rather than
    // replaced.
    o.outPattern = parser.isSet(out) ? parser.value(out) : defaultPartPattern();
    if (o.outPattern.isEmpty())
        return refuse(QStringLiteral("--out needs a file name pattern"));
    // Windows refuses it in a name, and a part's name must be the same wherever its files are copied.
    static const QRegularExpression driveLetter(QStringLiteral("^[A-Za-z]:[\\\\/]"));
    // Only the drive's own colon is dropped before the search: "C:\data\a.csv" becomes
    // "\data\a.csv" and passes. "C:a.csv" has no slash after the colon, so it is kept whole and
    // refused, as is "tank-%H:%M.csv".
    const QString afterDrive = o.outPattern.contains(driveLetter) ? o.outPattern.mid(2) : o.outPattern;
    if (afterDrive.contains(QLatin1Char(':')))
        return refuse(QStringLiteral("--out must not hold ':' outside a drive letter"));
    if (parser.isSet(splitRows)) {
        // The lower bound is 1 because 0 in splitRows means no split by rows.
        const auto value = wholeNumber(parser.value(splitRows), 1, SampleBlock::storeCapacity);
        if (!value)
            return refuse(
                QStringLiteral("--split-rows must be a whole number from 1 to %1").arg(SampleBlock::storeCapacity));
        o.splitRows = qint32(*value);
    }
    if (parser.isSet(splitEvery)) {
        o.splitEverySeconds = durationSeconds(parser.value(splitEvery));
        // 0 in the options means no split by time, so letting it through would turn a mistyped
        // duration into an endless part. --duration is refused for the same reason.
        if (o.splitEverySeconds == 0)
            return refuse(QStringLiteral("--split-every must be a duration such as 30m, 1h or 1d"));
    }
    if (parser.isSet(duration)) {
        o.durationSeconds = durationSeconds(parser.value(duration));
        if (o.durationSeconds == 0)
            return refuse(QStringLiteral("--duration must be a duration such as 90s, 30m, 1h or 1d"));
    }
    if (parser.isSet(count)) {
        // Bounded only by the 64-bit type. 0 is refused because in `count` it stands for no limit.
        const auto value = wholeNumber(parser.value(count), 1, std::numeric_limits<qint64>::max());
        if (!value)
            return refuse(QStringLiteral("--count must be a whole number from 1 on"));
        o.count = *value;
    }
    o.quiet = parser.isSet(quiet);
    return parsed;
}

// The defaults, ranges and exit codes in this text are written by hand, so a change in
// parseCaptureOptions, SerialSettings or CaptureExit has to be repeated here. Only the baud rates,
// the default pattern and the store's capacity are filled in.
QString captureUsage() {
    return QStringLiteral(
               "Usage: distance-capture --port PORT [options]\n"
               "Records a distance-measuring device on a serial port into measurement files, without a window.\n"
               "Every part is a complete file in the format distance-logger saves and opens. Ctrl+C, SIGTERM or\n"
               "SIGHUP end the recording after completing the current part.\n"
               "\n"
               "The port:\n"
               "  --port PORT          the serial port: a device path (/dev/ttyUSB0, /dev/serial/by-id/...) or COMn\n"
               "  --baud N             bit rate, one of %1 (default 115200)\n"
               "  --data-bits N        5, 6, 7 or 8 (default 8)\n"
               "  --parity P           None, Odd, Even, Mark or Space (default None)\n"
               "  --stop-bits N        1, 1.5 or 2 (default 1)\n"
               "  --flow F             None, Software or Hardware (default Hardware)\n"
               "  --list-ports         print the system's serial ports, one per line, and end\n"
               "\n"
               "What is recorded:\n"
               "  (default)            every whole frame the device sends, in order, as its bytes arrive\n"
               "  --period MS          at most one frame a period of 1 to 1000 ms, as the window records\n"
               "\n"
               "Where it goes:\n"
               "  --out PATTERN        file name pattern; %Y %m %d %H %M %S: when the part began, %n: the part's\n"
               "                       number, %%: a percent sign (default %2 in the current folder).\n"
               "                       A name that exists gets a suffix; no file is ever replaced.\n"
               "  --split-rows N       a part ends after N rows (1,048,573 fill a spreadsheet's 1,048,576 lines);\n"
               "                       without a split, at %3 rows, which the window can open\n"
               "  --split-every D      a part ends at whole multiples of D of the clock: 30m, 1h, 1d\n"
               "  --duration D         end by itself after D: 90s, 30m, 1h, 1d\n"
               "  --count N            end by itself after N samples\n"
               "  --recover FOLDER     complete the parts that captures killed before their end left in FOLDER\n"
               "\n"
               "Messages:\n"
               "  --quiet              no status line; errors only\n"
               "  --help, --version\n"
               "On a terminal a status line on standard error tells the samples, frames/s, gaps, restarts, device\n"
               "losses, rejected reads and the current part; elsewhere one line per event and a summary every 10\n"
               "minutes.\n"
               "\n"
               "Exit codes:\n"
               "  0   done\n"
               "  64  bad command line\n"
               "  66  the port was not found\n"
               "  69  the port is busy or cannot be opened\n"
               "  73  the output cannot be created\n"
               "  74  a write to the output failed (the parts written so far are complete)\n"
               "\n"
               "Example:\n"
               "  distance-capture --port /dev/ttyUSB0 --split-every 1h --out 'tank-%Y%m%d-%H%M.csv'\n")
        .arg(oneOf(listTexts<TBaudRate>()), defaultPartPattern(), QString::number(SampleBlock::storeCapacity));
}
