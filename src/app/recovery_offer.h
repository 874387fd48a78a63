#pragma once

#include "file_job.h"
#include "leftover_recordings.h"

#include <QObject>
#include <QStringList>

#include <memory>

class ExportJob;
class FileJobDialog;
class QWidget;

// At start-up, the recordings that runs which no longer run left in recovery files, offered one at a time: saved to a
// file as that run would have saved them, discarded, or kept for the next start. The new run's own recording stays
// empty either way, and the window stays live throughout: reading a file and saving one are file jobs. What becomes of
// each file is LeftoverRecordings' to say; the files it names are told in one notice at the end.
class LeftRecordingsOffer : public QObject {
    Q_OBJECT
public:
    LeftRecordingsOffer(const QString &folder, QWidget *parent);
    ~LeftRecordingsOffer() override;

    // Lets a test hold the offer's file jobs part way; set before start().
    void setFileJobHookForTesting(FileJob::StepHook hook) { m_fileJobHook = std::move(hook); }
    void start();

signals:
    // Every file was offered or named.
    void finished();

private:
    // The one step of the offer, taken at its start and whenever a job of it has ended.
    void step();
    void startJob(FileJob *job);
    void jobEnded();
    void offerFound();
    // The user's answer to the question about the file read last: a save begun, or what becomes of the file.
    void ask();
    void saveEnded();
    // The samples of the file read last are safe.
    void settle();
    void end();

    QString m_folder;
    QWidget *m_window;
    FileJob::StepHook m_fileJobHook;
    enum class Stage { Start, Scanning, Offering, Ended };
    Stage m_stage = Stage::Start;
    // What the scan found, and the files left to offer.
    std::shared_ptr<QStringList> m_scan;
    QStringList m_pending;
    std::shared_ptr<LeftoverRecordings::Found> m_found;
    FileJob *m_job = nullptr;
    ExportJob *m_save = nullptr;
    FileJobDialog *m_saveProgress = nullptr;
    LeftoverRecordings m_leftovers;
};
