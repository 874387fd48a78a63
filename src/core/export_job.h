#pragma once

#include "clock_time.h"
#include "export_error.h"
#include "export_file.h"
#include "sample_block.h"

#include <QObject>
#include <QString>

#include <memory>

class QThread;

// One measurement file written on a thread of its own, from a snapshot of the samples, so that the thread that starts
// it never waits on the disk and may go on recording, Start and Clear included. The outcome comes back through
// finished(), queued to the thread the job belongs to.
class ExportJob : public QObject {
    Q_OBJECT
public:
    ExportJob(const QString &path, const ClockTime &start, const ClockTime &end, SampleSnapshot samples,
              QObject *parent = nullptr);
    // Stops the writing and waits for its thread: an unfinished file is removed, and the target stays as it was.
    ~ExportJob() override;
    Q_DISABLE_COPY_MOVE(ExportJob)

    void start();
    // Asks the writing to stop; finished() follows with a cancellation, unless the file was already in place.
    void cancel();

    QString path() const { return m_path; }
    qint64 rows() const { return m_samples.count; }
    // Whether the job writes exactly these samples: nothing was recorded since it started.
    bool writes(const SampleSnapshot &samples) const;
    qint64 rowsWritten() const { return m_progress.rowsWritten(); }
    // The writing is over and result() holds its outcome, though finished() may still be on its way.
    bool isDone() const;
    // Meaningful once finished() has been emitted, or isDone().
    const ExportResult &result() const { return m_result; }

signals:
    void finished();

private:
    QString m_path;
    ClockTime m_start;
    ClockTime m_end;
    // Read by the job's thread, which lets go of the block when it is done.
    SampleSnapshot m_samples;
    std::weak_ptr<const SampleBlock> m_block;
    ExportProgress m_progress;
    // Written by the job's thread before it ends, read only after finished().
    ExportResult m_result;
    QThread *m_thread;
};
