#include "recording_flows.h"

#include "export_job.h"
#include "measurement_read_job.h"
#include "recording_session.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

RecordingFlows::RecordingFlows(RecordingSession &session, RecordingQuestions &questions, qint32 storeCapacity,
                               Guard guard, QObject *parent)
    : QObject(parent), m_session(session), m_questions(questions), m_storeCapacity(storeCapacity),
      m_guard(std::move(guard)) {}

RecordingFlows::~RecordingFlows() = default;

void RecordingFlows::save() {
    if (m_save) {
        m_questions.showJob(*m_save);
        return;
    }
    startSave();
}

bool RecordingFlows::startSave() {
    const QString path = m_questions.saveTarget();
    if (path.isEmpty())
        return false;
    // The samples present now, held without a copy: the recording goes on meanwhile, Start and Clear included.
    const RecordingSession::SaveInput input = m_session.beginSave();
    m_saveIsRange = false;
    startExport(path, input.start, input.end, input.samples);
    return true;
}

void RecordingFlows::saveRange(const SampleSnapshot &range, const ClockTime &start) {
    if (m_save) {
        m_questions.showJob(*m_save);
        return;
    }
    const QString path = m_questions.saveTarget();
    if (path.isEmpty())
        return;
    m_saveIsRange = true;
    startExport(path, start, ClockTime::now(), range);
}

void RecordingFlows::startExport(const QString &path, const ClockTime &start, const ClockTime &end,
                                 const SampleSnapshot &samples) {
    m_save = new ExportJob(path, start, end, samples, this);
    m_save->setStepHookForTesting(m_fileJobHook);
    m_questions.jobStarted(*m_save, RecordingQuestions::Job::Save);
    connect(m_save, &ExportJob::finished, this, [this] { m_guard([this] { saveEnded(); }); });
    m_save->start();
}

void RecordingFlows::saveEnded() {
    // Still inside the job's signal: the job goes once control is back in the event loop.
    ExportJob *job = std::exchange(m_save, nullptr);
    job->deleteLater();
    m_questions.jobEnded(*job);
    const ExportResult result = job->result();
    if (!m_saveIsRange)
        m_session.saveEnded(job->block().lock(), job->rows(), result.ok());
    // Closing that waited for this save goes on after a success, and after a cancellation it asked for; a failure, or
    // a stop in the progress dialog, keeps the program open. A question of closing that is open settles it itself.
    const bool closingGoesOn =
        m_closing == Closing::AfterCancelledJob || (m_closing == Closing::AfterSave && result.ok());
    if (m_closing == Closing::AfterSave || m_closing == Closing::AfterCancelledJob)
        m_closing = Closing::No;
    m_questions.saveEnded(job->path(), result);
    if (closingGoesOn)
        continueClosing();
    // Opening that waited for this save goes on once the samples are safe.
    if (m_opening == Opening::AfterSave) {
        m_opening = Opening::No;
        if (result.ok())
            continueOpening();
    }
}

void RecordingFlows::open(const QString &path) {
    // One file job at a time, and none while closing. The file would replace the samples being saved, and whether
    // they are all safe is known only once the save has ended.
    if (m_save) {
        m_questions.showJob(*m_save);
        m_questions.notOpened(
            QStringLiteral("The samples are being saved to %1. Open the data file once the save has ended.")
                .arg(QDir::toNativeSeparators(m_save->path())));
        return;
    }
    if (m_open) {
        m_questions.showJob(*m_open);
        return;
    }
    if (m_closing != Closing::No || m_opening != Opening::No)
        return;
    if (m_session.isRecording()) {
        if (!m_questions.stopToOpen())
            return;
        stopRecording();
    }
    m_openPath = path;
    m_openDiscards = false;
    continueOpening();
}

void RecordingFlows::continueOpening() {
    if (m_session.hasUnsavedSamples()) {
        m_opening = Opening::Asking;
        switch (m_questions.unsavedBeforeOpening()) {
        case RecordingQuestions::Unsaved::Save:
            m_opening = startSave() ? Opening::AfterSave : Opening::No;
            return;
        case RecordingQuestions::Unsaved::Discard:
            // They go only once the file has been read: a refused file leaves the recording as it was.
            m_openDiscards = true;
            break;
        case RecordingQuestions::Unsaved::Cancel:
            m_opening = Opening::No;
            return;
        }
    }
    m_opening = Opening::No;
    const QString path = m_openPath.isEmpty() ? m_questions.fileToOpen() : m_openPath;
    if (path.isEmpty())
        return;
    // The recording the file is to replace: if another one begins while the file is read, the file gives way.
    m_openReplaces = m_session.view().snapshot();
    m_open = new MeasurementReadJob(path, m_storeCapacity, this);
    m_open->setStepHookForTesting(m_fileJobHook);
    m_questions.jobStarted(*m_open, RecordingQuestions::Job::Open);
    connect(m_open, &FileJob::finished, this, [this] { m_guard([this] { openEnded(); }); });
    m_open->start();
}

void RecordingFlows::openEnded() {
    MeasurementReadJob *job = std::exchange(m_open, nullptr);
    job->deleteLater();
    m_questions.jobEnded(*job);
    MeasurementReadJob::Outcome &outcome = job->outcome();
    const SampleSnapshot replaced = std::exchange(m_openReplaces, {});
    const QString name = QFileInfo(job->path()).fileName();
    if (outcome.read.outcome == MeasurementReadResult::Outcome::Refused) {
        m_questions.notOpened(QStringLiteral("%1 was not opened.\n\n%2.").arg(name, outcome.read.message));
    } else if (outcome.read.ok() && !m_session.adopt(outcome, replaced, m_openDiscards)) {
        // A recording was started while the file was read: its samples are not given up for the file.
        m_questions.notOpened(QStringLiteral("%1 was not opened: a recording began while it was read.").arg(name));
    }
    if (m_closing == Closing::AfterCancelledJob) {
        m_closing = Closing::No;
        continueClosing();
    }
}

bool RecordingFlows::close() {
    switch (m_closing) {
    case Closing::No:
        break;
    case Closing::AfterSave:
    case Closing::AfterCancelledJob:
        // Closing goes on once the job has ended; meanwhile its progress shows what it waits for.
        m_questions.showJob(m_save ? static_cast<FileJob &>(*m_save) : *m_open);
        return false;
    case Closing::Asking:
        return false;
    case Closing::Ended:
        return true;
    }
    if (m_open) {
        // Nothing of a file being read is at stake: the reading stops, and closing goes on when it has.
        m_open->cancel();
        m_closing = Closing::AfterCancelledJob;
    } else if (!m_save) {
        continueClosing();
    } else if (m_save->isDone()) {
        // The file is in place and the save's end is on its way: closing follows it as after any save.
        m_closing = Closing::AfterSave;
    } else {
        askAboutRunningSave();
    }
    return hasEnded();
}

void RecordingFlows::continueClosing() {
    if (!m_session.hasUnsavedSamples()) {
        endRun();
        return;
    }
    m_closing = Closing::Asking;
    switch (m_questions.unsavedBeforeClosing()) {
    case RecordingQuestions::Unsaved::Save:
        // The file is to hold every sample shown: the recording ends here, as Stop ends it.
        stopRecording();
        m_closing = startSave() ? Closing::AfterSave : Closing::No;
        break;
    case RecordingQuestions::Unsaved::Discard:
        endRun();
        break;
    case RecordingQuestions::Unsaved::Cancel:
        m_closing = Closing::No;
        break;
    }
}

void RecordingFlows::askAboutRunningSave() {
    m_closing = Closing::Asking;
    const RecordingQuestions::RunningSave answer = m_questions.closingDuringSave(m_save->path());
    if (answer == RecordingQuestions::RunningSave::KeepOpen) {
        m_closing = Closing::No;
    } else if (!m_save) {
        // The save ended while the question was open; closing goes on as if it had ended before.
        continueClosing();
    } else if (answer == RecordingQuestions::RunningSave::CancelSave) {
        m_save->cancel();
        m_closing = Closing::AfterCancelledJob;
    } else {
        m_closing = Closing::AfterSave;
    }
}

void RecordingFlows::stopRecording() {
    m_session.stop();
    m_questions.recordingStopped();
}

void RecordingFlows::endRun() {
    // Saved or not wanted: nothing is left for the next start to offer.
    m_session.discardRecording();
    m_closing = Closing::Ended;
    m_questions.runEnded();
}
