#pragma once

#include "clock_time.h"
#include "file_job.h"
#include "recording_questions.h"
#include "sample_block.h"

#include <QObject>
#include <QString>

#include <functional>

class ExportJob;
class MeasurementReadJob;
class RecordingSession;

// The commands that span questions and a file job: saving, opening a file, and closing. Each is one explicit state
// with one re-callable step, taken when the user asks and again when a job it waits for has ended. They ask the user
// through RecordingQuestions; the recording itself is the session's. One file job runs at a time.
class RecordingFlows : public QObject {
    Q_OBJECT
public:
    // Runs a step that a job's end starts, for a caller that guards what the event loop calls.
    using Guard = std::function<void(const std::function<void()> &)>;

    RecordingFlows(RecordingSession &session, RecordingQuestions &questions, qint32 storeCapacity, Guard guard,
                   QObject *parent = nullptr);
    ~RecordingFlows() override;

    // Lets a test hold the file jobs part way: each job started from now on runs the hook at its steps.
    void setFileJobHookForTesting(FileJob::StepHook hook) { m_fileJobHook = std::move(hook); }

    // Save: the running save's progress, or a new save of the samples shown.
    void save();
    // Saves samples of a recording as a file of their own, rows numbered from 1 under the recording's start line, as
    // a save does, or shows the running save's progress. The recording stays as it was: no more saved than before,
    // and its recovery file goes on as before.
    void saveRange(const SampleSnapshot &range, const ClockTime &start);
    // Opens the measurement file at `path` as the recording; an empty path asks for it. The recording stops first, and
    // samples that were never saved are saved or discarded.
    void open(const QString &path);
    // The user asks to close. True when the run has ended and the window may close; otherwise closing goes on once
    // what it waits for has ended, or the user kept the program open.
    bool close();
    bool hasEnded() const { return m_closing == Closing::Ended; }

private:
    // Asks for the file and starts writing it; false when the user cancelled. The outcome arrives in saveEnded().
    bool startSave();
    void startExport(const QString &path, const ClockTime &start, const ClockTime &end, const SampleSnapshot &samples);
    void saveEnded();
    // The one step of opening: the samples shown are saved or discarded first, then the file is read.
    void continueOpening();
    void openEnded();
    // The one step of closing: the run ends only once no sample is left unsaved, or the user discarded them.
    void continueClosing();
    void askAboutRunningSave();
    void stopRecording();
    void endRun();

    RecordingSession &m_session;
    RecordingQuestions &m_questions;
    const qint32 m_storeCapacity;
    Guard m_guard;
    FileJob::StepHook m_fileJobHook;

    // The save being written, and the file being read; null while none runs.
    ExportJob *m_save = nullptr;
    // The save writes a range of samples, which leaves the recording unsaved as it was.
    bool m_saveIsRange = false;
    MeasurementReadJob *m_open = nullptr;

    // Where opening a file stands: the path to open (empty: ask for it), whether the samples shown were discarded for
    // it, and the recording the file is to replace.
    QString m_openPath;
    bool m_openDiscards = false;
    SampleSnapshot m_openReplaces;
    enum class Opening { No, Asking, AfterSave };
    Opening m_opening = Opening::No;
    // Where closing stands. While a question of closing is open it is Asking; a save the user chose to wait for (or
    // that the close question started) ends in continueClosing() if it succeeded, one that was cancelled to close in
    // any case; Ended once the run is over.
    enum class Closing { No, Asking, AfterSave, AfterCancelledJob, Ended };
    Closing m_closing = Closing::No;
};
