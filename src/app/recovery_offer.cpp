/*
 * Walks the leftover recordings as a small state machine on the event loop. step() starts a file
 * job and returns; jobEnded() or saveEnded() takes the result and calls step() again, until no
 * file is pending and end() runs. The scan fills m_pending, then each file is read into m_found,
 * which stays set through the question and a save and is dropped before the next read. Both m_job
 * and m_save must be null before step() moves on, so each end handler clears its pointer first.
 */
#include "recovery_offer.h"

#include "clock_time.h"
#include "error_box.h"
#include "export_job.h"
#include "file_job_dialog.h"
#include "handler_guard.h"
#include "measurement_file_dialog.h"
#include "notice_box.h"
#include "save_outcome.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

namespace {

// A moment told as a date and a time, when it is one a recording can have: not before this program existed, and not
// after now (with a day's grace for a clock set back since). Anything else comes from damage.
QString momentText(qint64 msSinceEpoch) {
    const QDateTime moment = QDateTime::fromMSecsSinceEpoch(msSinceEpoch);
    const QDateTime earliest(QDate(2000, 1, 1), QTime(0, 0));
    if (msSinceEpoch <= 0 || moment < earliest || moment > QDateTime::currentDateTime().addDays(1))
        return QStringLiteral("an unknown time");
    return moment.toString(QStringLiteral("yyyy-MM-dd' at 'HH:mm:ss"));
}

QString questionText(const RecoveredRecording &recording) {
    const QString samples = QString::number(recording.sampleCount());
    QStringList parts;
    parts.append(recording.allSaved()
                     ? QStringLiteral("A recording of an earlier run was left behind when the program ended.")
                     : QStringLiteral("A recording was not saved when the program last ended."));
    parts.append(QStringLiteral("That run started on %1. The recording holds %2 samples; the last one arrived on %3.")
                     .arg(momentText(recording.header.runStartedAtMs), samples, momentText(recording.lastWrittenAtMs)));
    if (recording.headerDamaged)
        parts.append(QStringLiteral("The beginning of its file is damaged, so the run's start time is unknown: a save "
                                    "writes 00:00:00:0 as the start time."));
    // Torn bytes have their own sentence below, so damage is told here only when it goes beyond
    // them. With no lost samples, 40 damaged bytes and 40 torn ones, only the sentence on the
    // cut-short record appears.
    if (recording.lostSamples > 0)
        parts.append(QStringLiteral("Part of its file is damaged: %1 samples were lost, and the samples after them "
                                    "follow on without a gap in the numbering.")
                         .arg(recording.lostSamples));
    else if (recording.damagedBytes > recording.tornBytes)
        parts.append(QStringLiteral("Part of its file is damaged; every sample that could be read is offered."));
    if (recording.tornBytes > 0)
        parts.append(QStringLiteral("Its file ends in a record cut short: the samples of that last record are lost."));
    if (recording.allSaved()) {
        parts.append(QStringLiteral("All %1 samples were saved to a file on %2; save another copy?")
                         .arg(samples, momentText(recording.savedAtMs)));
    } else {
        // With savedUpTo 300 and lastNumber 1000 this tells that samples 1 to 300 were saved and
        // the 700 after them were not.
        if (recording.savedUpTo > 0)
            parts.append(QStringLiteral("Samples 1 to %1 were saved to a file on %2; the %3 after them were not.")
                             .arg(recording.savedUpTo)
                             .arg(momentText(recording.savedAtMs))
                             .arg(recording.lastNumber - recording.savedUpTo));
        parts.append(QStringLiteral("Save it to a file?"));
    }
    return parts.join(QStringLiteral("\n\n"));
}

// The path the user chose, or empty when the dialog was cancelled.
QString askForTarget(QWidget *parent) {
    // The dialog has a parent, yet is deleted here once answered; otherwise one would pile up
    // under the window for each save asked for.
    const std::unique_ptr<QFileDialog> dialog(newMeasurementFileDialog(parent));
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return {};
    return dialog->selectedFiles().constFirst();
}

} // namespace

LeftRecordingsOffer::LeftRecordingsOffer(const QString &folder, QWidget *parent)
    : QObject(parent), m_folder(folder), m_window(parent) {}

LeftRecordingsOffer::~LeftRecordingsOffer() = default;

void LeftRecordingsOffer::start() {
    step();
}

void LeftRecordingsOffer::step() {
    // One job at a time; its end comes back here.
    if (m_job || m_save)
        return;
    switch (m_stage) {
    case Stage::Start: {
        // The job's function and m_scan share the list, so it lives as long as either needs it.
        // The same holds for m_found below.
        auto scan = std::make_shared<QStringList>();
        m_scan = scan;
        m_stage = Stage::Scanning;
        startJob(new FileJob(m_folder, 0,
                             [folder = m_folder, scan](JobProgress &) { *scan = LeftoverRecordings::scan(folder); }));
        return;
    }
    // Reached only after the scan job has ended, since m_job turns step() back until then; the
    // list is complete.
    case Stage::Scanning:
        m_pending = *std::exchange(m_scan, nullptr);
        m_stage = Stage::Offering;
        break;
    case Stage::Offering:
        break;
    case Stage::Ended:
        return;
    }
    // Also true right after a scan that found nothing, so finished() is emitted in that case too.
    if (m_pending.isEmpty()) {
        end();
        return;
    }
    // One file, and its lock, at a time: a folder of many leftovers never uses up the descriptors.
    const QString path = m_pending.takeFirst();
    // Set for a read but not for the scan: this is how jobEnded() tells the two jobs apart.
    auto found = std::make_shared<LeftoverRecordings::Found>();
    m_found = found;
    startJob(new FileJob(path, 0, [path, found](JobProgress &) { *found = LeftoverRecordings::read(path); }));
}

void LeftRecordingsOffer::startJob(FileJob *job) {
    m_job = job;
    job->setParent(this);
    job->setStepHookForTesting(m_fileJobHook);
    // Connected before start(), so the end of even a very quick job is heard.
    connect(job, &FileJob::finished, this, [this] { runGuarded([this] { jobEnded(); }); });
    job->start();
}

void LeftRecordingsOffer::jobEnded() {
    // The job is still emitting finished() here, so it is deleted later, not at once. m_job is
    // cleared now, or the step() below would return without doing anything.
    std::exchange(m_job, nullptr)->deleteLater();
    if (m_found) {
        offerFound();
        // A save carries the file on; otherwise it is settled.
        if (!m_save)
            m_found.reset();
    }
    // Returns at once when ask() has begun a save; saveEnded() then takes the next step.
    step();
}

void LeftRecordingsOffer::offerFound() {
    const LeftoverRecordings::Fate fate = LeftoverRecordings::fateOnceRead(*m_found);
    if (fate == LeftoverRecordings::Fate::Offer)
        ask();
    else
        m_leftovers.carryOut(fate, *m_found);
}

void LeftRecordingsOffer::ask() {
    const RecoveredRecording &recording = m_found->recording;
    // Cancelling the file dialog comes back to the question, so a slip there does not decide what
    // becomes of the recording.
    for (;;) {
        QMessageBox question(QMessageBox::Question, ErrorBox::title(), questionText(recording),
                             QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, m_window);
        question.setObjectName(QStringLiteral("RecoveryQuestion"));
        question.setDefaultButton(QMessageBox::Save);
        switch (question.exec()) {
        case QMessageBox::Save: {
            const QString target = askForTarget(m_window);
            if (target.isEmpty())
                continue;
            // As the run that recorded it would have saved it, with this save's time as its end line.
            m_save = new ExportJob(target, recording.header.runStart, ClockTime::now(), recording.snapshot(), this);
            m_save->setStepHookForTesting(m_fileJobHook);
            // The progress dialog is attached before the job starts, and saveEnded() deletes it.
            m_saveProgress = watchFileJob(*m_save, FileJobKind::RecoveredSave, m_window);
            connect(m_save, &ExportJob::finished, this, [this] { runGuarded([this] { saveEnded(); }); });
            m_save->start();
            return;
        }
        // Handled like a finished save: the user no longer needs the samples, and fateOnceSafe()
        // says what becomes of the file.
        case QMessageBox::Discard:
            settle();
            return;
        // Cancel, which Escape and closing the box also give. No fate is carried out, and
        // jobEnded() lets go of the file.
        default:
            return;
        }
    }
}

void LeftRecordingsOffer::saveEnded() {
    ExportJob *job = std::exchange(m_save, nullptr);
    // The deletion waits until control is back in the event loop, so the job's path and the
    // reference to its result stay valid below.
    job->deleteLater();
    delete std::exchange(m_saveProgress, nullptr);
    const ExportResult &result = job->result();
    reportSaveOutcome(m_window, job->path(), result);
    // A failed or cancelled save leaves the file unsettled, and the offer goes on with the next
    // one without asking again.
    if (result.ok())
        settle();
    m_found.reset();
    step();
}

// Needs m_found, so it has to run before the reset in jobEnded() or saveEnded().
void LeftRecordingsOffer::settle() {
    m_leftovers.carryOut(LeftoverRecordings::fateOnceSafe(*m_found), *m_found);
}

void LeftRecordingsOffer::end() {
    // Set first, so that a later step() returns and finished() is not emitted twice.
    m_stage = Stage::Ended;
    if (!m_leftovers.named().isEmpty())
        showNotice(m_window, QMessageBox::Information,
                   QStringLiteral("These recovery files in %1 were not offered, or were kept after the question. "
                                  "Nothing of them was deleted.\n\n")
                           .arg(QDir::toNativeSeparators(m_folder)) +
                       m_leftovers.named().join(QStringLiteral("\n\n")),
                   QStringLiteral("RecoveryFileNotice"));
    emit finished();
}
