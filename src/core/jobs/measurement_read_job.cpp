#include "measurement_read_job.h"

MeasurementReadJob::MeasurementReadJob(const QString &path, qint32 capacity, QObject *parent)
    : MeasurementReadJob(path, capacity, std::make_shared<Outcome>(), parent) {}

MeasurementReadJob::MeasurementReadJob(const QString &path, qint32 capacity, std::shared_ptr<Outcome> outcome,
                                       QObject *parent)
    : FileJob(
          path, 0,
          [path, capacity, outcome](JobProgress &progress) {
              outcome->read = readMeasurementFile(path, &progress, capacity);
              // Ten million samples take a few tenths of a second: not for the thread that shows them.
              if (outcome->read.ok())
                  outcome->integrity = RecordingIntegrity::over(outcome->read.samples, outcome->read.rows);
          },
          parent),
      m_outcome(std::move(outcome)) {}
