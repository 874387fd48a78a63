/*
 * Shows failures one after another in a modal box. The first report() runs a loop of boxes; a
 * report made while one is open, from within its nested event loop, only joins the queue and
 * returns, and the running loop shows it later. The calls share one static state without a lock,
 * so they belong on the GUI thread.
 */
#include "error_box.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>

namespace {

// Reports that arrive while a box is open wait here; beyond this many distinct ones they are dropped.
constexpr qsizetype maxPendingReports = 8;

struct ReporterState {
    bool showing = false;
    bool aborted = false;
    QString current;
    QStringList pending;
};

ReporterState &state() {
    static ReporterState s;
    return s;
}

// True when the user chose Abort.
bool showBox(const QString &message) {
    QMessageBox box(QMessageBox::Critical, ErrorBox::title(), ErrorBox::text(message));
    QPushButton *ok = box.addButton(QStringLiteral("&OK"), QMessageBox::AcceptRole);
    QPushButton *abort = box.addButton(QStringLiteral("&Abort"), QMessageBox::RejectRole);
    box.setDefaultButton(ok);
    // Escape and the window's close button count as OK, so the program ends only when Abort itself
    // is chosen.
    box.setEscapeButton(ok);
    box.exec();
    return box.clickedButton() == abort;
}

} // namespace

namespace ErrorBox {

QString title() {
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

QString text(const QString &message) {
    QString shown = message;
    // "Disk full" becomes "Disk full."; an empty message gets no stop.
    if (!shown.isEmpty() && !shown.endsWith(QLatin1Char('.')))
        shown += QLatin1Char('.');
    return shown +
           QStringLiteral("\r\n\r\nPress OK to ignore and risk data corruption.\r\nPress Abort to kill the program.");
}

void report(const QString &message) {
    ReporterState &s = state();
    if (s.aborted)
        return;
    if (s.showing) {
        // The message on screen has already left the queue, so it is compared separately.
        if (message != s.current && !s.pending.contains(message) && s.pending.size() < maxPendingReports)
            s.pending.append(message);
        return;
    }
    s.showing = true;
    QString next = message;
    for (;;) {
        s.current = next;
        if (showBox(next)) {
            s.aborted = true;
            s.pending.clear();
            QCoreApplication::exit(0);
            break;
        }
        if (s.pending.isEmpty())
            break;
        next = s.pending.takeFirst();
    }
    s.current.clear();
    s.showing = false;
}

} // namespace ErrorBox
