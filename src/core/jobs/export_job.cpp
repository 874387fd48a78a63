#include "export_job.h"

#include "export_file.h"

ExportJob::ExportJob(const QString &path, const ClockTime &start, const ClockTime &end, SampleSnapshot samples,
                     QObject *parent)
    : ExportJob(path, start, end, std::move(samples), std::make_shared<ExportResult>(), parent) {}

ExportJob::ExportJob(const QString &path, const ClockTime &start, const ClockTime &end, SampleSnapshot samples,
                     std::shared_ptr<ExportResult> result, QObject *parent)
    : FileJob(
          path, samples.count,
          [path, start, end, samples, result](JobProgress &progress) mutable {
              *result = writeMeasurementFile(path, start, end, samples.times(), samples.distances(), &progress);
              // The job may hold the last reference to a recording that was replaced meanwhile; letting go here
              // leaves nothing of it to the thread that learns the outcome.
              samples.block.reset();
          },
          parent),
      m_result(std::move(result)), m_block(samples.block) {}
