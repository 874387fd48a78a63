#include "console_status.h"

#include "integrity_line.h"

#include <QDateTime>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

constexpr qint64 terminalRedrawMs = 250;
constexpr qint64 summaryEveryMs = 10 * 60 * 1000;

bool isTerminal(std::FILE *stream) {
#ifdef Q_OS_WIN
    return _isatty(_fileno(stream)) != 0;
#else
    return ::isatty(::fileno(stream)) != 0;
#endif
}

QString stamped(const QString &text) {
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss ")) + text;
}

} // namespace

ConsoleStatus::ConsoleStatus(std::FILE *stream, Mode mode) : m_stream(stream), m_mode(mode) {}

ConsoleStatus::Mode ConsoleStatus::modeFor(std::FILE *stream, bool quiet) {
    if (quiet)
        return Mode::Quiet;
    return isTerminal(stream) ? Mode::Terminal : Mode::Lines;
}

void ConsoleStatus::event(const QString &text) {
    if (m_mode == Mode::Quiet)
        return;
    clearStatusLine();
    write(stamped(text) + QLatin1Char('\n'));
    // The status line comes back below the event at the next figures.
    if (m_mode == Mode::Terminal)
        m_sinceShown.invalidate();
}

void ConsoleStatus::error(const QString &text) {
    clearStatusLine();
    write(QStringLiteral("distance-capture: ") + text + QLatin1Char('\n'));
    if (m_mode == Mode::Terminal)
        m_sinceShown.invalidate();
}

void ConsoleStatus::status(const IntegrityFigures &figures, const QString &part) {
    const qint64 pace = m_mode == Mode::Terminal ? terminalRedrawMs : summaryEveryMs;
    if (m_mode == Mode::Quiet || (m_sinceShown.isValid() && m_sinceShown.elapsed() < pace))
        return;
    const QString line = integrityLine(figures) + (part.isEmpty() ? QString() : QStringLiteral(" \u00b7 ") + part);
    if (m_mode == Mode::Lines) {
        // The first figures come with the first event; a summary follows every ten minutes.
        if (m_sinceShown.isValid())
            write(stamped(line) + QLatin1Char('\n'));
        m_sinceShown.start();
        return;
    }
    clearStatusLine();
    write(line);
    m_shown = line;
    m_sinceShown.start();
}

void ConsoleStatus::finish() {
    if (m_mode == Mode::Terminal && !m_shown.isEmpty())
        write(QStringLiteral("\n"));
    m_shown.clear();
}

void ConsoleStatus::clearStatusLine() {
    if (m_mode != Mode::Terminal || m_shown.isEmpty())
        return;
    // Blanks over the old line work in every console, escape sequences not in every one.
    write(QLatin1Char('\r') + QString(m_shown.size(), QLatin1Char(' ')) + QLatin1Char('\r'));
    m_shown.clear();
}

void ConsoleStatus::write(const QString &line) {
    // The console is set to UTF-8 on Windows too (see main).
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), m_stream);
    std::fflush(m_stream);
}
