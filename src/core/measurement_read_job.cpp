/*
 * Runs readMeasurementFile as a file job that shares the result object with its work.
 */
#include "measurement_read_job.h"

MeasurementReadJob::MeasurementReadJob(const QString &path, qint32 capacity, QObject *parent)
    : MeasurementReadJob(path, capacity, std::make_shared<MeasurementReadResult>(), parent) {}

// The result exists before the base is built, because the lambda handed to FileJob captures it.
MeasurementReadJob::MeasurementReadJob(const QString &path, qint32 capacity,
                                       std::shared_ptr<MeasurementReadResult> result, QObject *parent)
    : FileJob(
          path, 0,
          [path, capacity, result](JobProgress &progress) { *result = readMeasurementFile(path, &progress, capacity); },
          parent),
      m_result(std::move(result)) {}
