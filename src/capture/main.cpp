/*
 * Reads the command line, answers the short actions at once and otherwise runs a capture in Qt's
 * event loop. Help, version and the port list go to standard output, while errors and progress go
 * to standard error, so the former can be piped. A stop signal leads to CaptureRun::stop(), and
 * the run's finished() supplies the exit code.
 */
#include "capture_exit.h"
#include "capture_options.h"
#include "capture_run.h"
#include "console_status.h"
#include "leftover_parts.h"
#include "port_list.h"
#include "stop_signals.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

void print(std::FILE *stream, const QString &text) {
    // The length is counted in UTF-8 bytes, not in characters, which differ for text beyond ASCII.
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

int main(int argc, char *argv[]) {
#ifdef Q_OS_WIN
    // The status line's dots and every path are written as UTF-8.
    SetConsoleOutputCP(CP_UTF8);
#endif
    // Must exist before arguments() is read below.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("distance-capture"));
    QCoreApplication::setApplicationVersion(QStringLiteral(LOGGER_VERSION));

    const ParsedCaptureOptions parsed = parseCaptureOptions(QCoreApplication::arguments());
    if (!parsed.ok()) {
        // The usage is appended after arg() has run, so a percent sign in it is not taken for a
        // place marker.
        print(stderr, QStringLiteral("distance-capture: %1\n\n").arg(parsed.error) + captureUsage());
        return CaptureExit::badCommandLine;
    }
    const CaptureOptions &options = parsed.options;
    switch (options.action) {
    case CaptureOptions::Action::Help:
        print(stdout, captureUsage());
        return CaptureExit::done;
    case CaptureOptions::Action::Version:
        print(stdout, QStringLiteral("distance-capture %1\n").arg(QCoreApplication::applicationVersion()));
        return CaptureExit::done;
    case CaptureOptions::Action::ListPorts:
        for (const QString &port : GetSerialPortNames())
            print(stdout, port + QLatin1Char('\n'));
        return CaptureExit::done;
    // Works without the event loop. The exit code says that the folder was gone through, not how
    // many parts were completed; the console tells that.
    case CaptureOptions::Action::Recover: {
        ConsoleStatus console(stderr, ConsoleStatus::modeFor(stderr, options.quiet));
        if (!QFileInfo(options.recoverFolder).isDir()) {
            console.error(
                QStringLiteral("the folder %1 does not exist").arg(QDir::toNativeSeparators(options.recoverFolder)));
            return CaptureExit::outputNotCreatable;
        }
        const int completed = completeLeftParts(options.recoverFolder, CaptureRun::recoveryPrefix(), console);
        console.event(QStringLiteral("%1 left parts completed in %2")
                          .arg(completed)
                          .arg(QDir::toNativeSeparators(options.recoverFolder)));
        return CaptureExit::done;
    }
    case CaptureOptions::Action::Record:
        break;
    }

    // Declared before the run, which keeps a reference to it, and so destroyed after it.
    ConsoleStatus console(stderr, ConsoleStatus::modeFor(stderr, options.quiet));
    StopSignals stops;
    CaptureRun run(options, console);
    QObject::connect(&stops, &StopSignals::stopRequested, &run, &CaptureRun::stop);
    // exit() has an effect only while exec() runs. stop() makes sure of that by queueing its last
    // step, so finished() is emitted from inside the loop.
    QObject::connect(&run, &CaptureRun::finished, &app, [&stops](int exitCode) {
        stops.finished();
        QCoreApplication::exit(exitCode);
    });
    // A failed start returns without entering the loop; the run's destructor then deletes the port
    // if there is one.
    if (const std::optional<int> failed = run.start())
        return *failed;
    return QCoreApplication::exec();
}
