#pragma once

#include "clock_time.h"
#include "export_error.h"
#include "file_job.h"
#include "sample_block.h"

#include <memory>

// One measurement file written from a snapshot of the samples, as a file job: the thread that starts it may go on
// recording meanwhile, Start and Clear included.
class ExportJob : public FileJob {
    Q_OBJECT
public:
    ExportJob(const QString &path, const ClockTime &start, const ClockTime &end, SampleSnapshot samples,
              QObject *parent = nullptr);

    // The samples it writes: 1..rows() of block().
    std::weak_ptr<const SampleBlock> block() const { return m_block; }
    qint32 rows() const { return qint32(total()); }
    // Meaningful once finished() has been emitted, or isDone().
    const ExportResult &result() const { return *m_result; }

private:
    ExportJob(const QString &path, const ClockTime &start, const ClockTime &end, SampleSnapshot samples,
              std::shared_ptr<ExportResult> result, QObject *parent);

    // Written by the job's thread before it ends.
    std::shared_ptr<ExportResult> m_result;
    std::weak_ptr<const SampleBlock> m_block;
};
