#pragma once

#include "file_job.h"
#include "recovery_format.h"
#include "recovery_lock.h"

#include <QObject>
#include <QStringList>

#include <memory>

class ExportJob;
class FileJobDialog;
class QWidget;

// At start-up, the recordings that runs which no longer run left in recovery files, offered one at a time: saved to a
// file as that run would have saved them, discarded, or kept for the next start. The new run's own recording stays
// empty either way, and the window stays live throughout: reading a file and saving one are file jobs.
//
// A file goes only when its samples are safe (saved, or discarded); one of which only a part could be read is then
// kept under a name that is not offered again. A file that cannot be read, or holds nothing that can, is never deleted:
// it is named, with the reason, in one notice at the end.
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
    // What reading one file found.
    struct Found {
        QString path;
        std::unique_ptr<RecoveryLock> lock;
        bool heldElsewhere = false;
        QString unreadable;
        RecoveredRecording recording;
    };

    // The one step of the offer, taken at its start and whenever a job of it has ended.
    void step();
    void startJob(FileJob *job);
    void jobEnded();
    void offerFound();
    // The user's answer to the question about the file read last: a save begun, or what becomes of the file.
    void ask();
    void saveEnded();
    // The file's samples are safe: it goes, or a damaged one is kept under a name that is not offered again.
    void done();
    void name(const QString &path, const QString &reason);
    void end();

    QString m_folder;
    QWidget *m_window;
    FileJob::StepHook m_fileJobHook;
    enum class Stage { Start, Scanning, Offering, Ended };
    Stage m_stage = Stage::Start;
    // What the scan found, and the files left to offer.
    std::shared_ptr<QStringList> m_scan;
    QStringList m_pending;
    std::shared_ptr<Found> m_found;
    FileJob *m_job = nullptr;
    ExportJob *m_save = nullptr;
    FileJobDialog *m_saveProgress = nullptr;
    // Files that could not be offered, with the reason.
    QStringList m_named;
};
