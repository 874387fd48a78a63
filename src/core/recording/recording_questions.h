#pragma once

#include "export_error.h"

#include <QString>

class FileJob;

// What the save, open and close flows ask the user and tell them, and what they need done in the user's sight. The
// windows answer with their dialogs and message boxes; a test answers from a table.
class RecordingQuestions {
public:
    enum class Unsaved { Save, Discard, Cancel };
    enum class RunningSave { Wait, CancelSave, KeepOpen };
    // What a file job does, for the progress it shows.
    enum class Job { Save, Open };

    virtual ~RecordingQuestions() = default;

    // Samples that were never saved: save them first, discard them, or do nothing.
    virtual Unsaved unsavedBeforeClosing() = 0;
    virtual Unsaved unsavedBeforeOpening() = 0;
    // The recording runs: stop it to open a file?
    virtual bool stopToOpen() = 0;
    // Closing while a save to `path` runs: wait for it, cancel it, or keep the program open.
    virtual RunningSave closingDuringSave(const QString &path) = 0;
    // The file to save to, or to open; empty when the user cancelled.
    virtual QString saveTarget() = 0;
    virtual QString fileToOpen() = 0;

    // A file job has begun: its progress, its Cancel and its questions are the user's until jobEnded().
    virtual void jobStarted(FileJob &job, Job kind) = 0;
    // The user is to see the job's progress now.
    virtual void showJob(FileJob &job) = 0;
    virtual void jobEnded(FileJob &job) = 0;

    // How a save ended: nothing for a success, the reason for a failure, what became of a file written in place.
    virtual void saveEnded(const QString &path, const ExportResult &result) = 0;
    // Why a file was not opened, or cannot be now.
    virtual void notOpened(const QString &reason) = 0;
    // The flows stopped the recording, as Stop does.
    virtual void recordingStopped() = 0;
    // Closing is settled: the program ends.
    virtual void runEnded() = 0;
};
