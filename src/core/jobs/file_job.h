#pragma once

#include "job_progress.h"

#include <QObject>
#include <QString>

#include <functional>

class QThread;

// Work on files that runs on a thread of its own, so that the thread that starts it never waits on the disk: saving and
// opening measurement files, and the recovery offer's scan of its folder and reading of what was left there. It
// reports how far it is, honours cancel(), may ask its owner a question, and its end comes back as finished(), queued
// to the thread the job belongs to.
class FileJob : public QObject {
    Q_OBJECT
public:
    using Work = std::function<void(JobProgress &)>;
    using StepHook = std::function<void()>;

    // `total` is what the progress counts up to, 0 when it is not known (the work may estimate it as it goes). The
    // work owns what it captures, and is destroyed only once its thread has ended.
    FileJob(const QString &path, qint64 total, Work work, QObject *parent = nullptr);
    // Stops the work and waits for its thread.
    ~FileJob() override;
    Q_DISABLE_COPY_MOVE(FileJob)

    // Lets a test hold the work at its steps: the hook runs on the job's thread. Set before start().
    void setStepHookForTesting(StepHook hook) { m_progress.setStepHook(std::move(hook)); }
    void start();
    // Asks the work to stop; finished() follows with a cancellation, unless the work was already complete.
    void cancel();
    void answer(bool yes) { m_progress.answer(yes); }

    QString path() const { return m_path; }
    qint64 total() const { return m_progress.total(); }
    qint64 done() const { return m_progress.done(); }
    // The work is over, though finished() may still be on its way.
    bool isDone() const;

signals:
    void finished();
    // The work waits for answer(). While nothing is connected here, every question is answered no at once.
    void questionAsked(JobQuestion question);

private:
    QString m_path;
    Work m_work;
    JobProgress m_progress;
    QThread *m_thread;
};
