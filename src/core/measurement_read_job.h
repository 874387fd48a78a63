#pragma once

#include "file_job.h"
#include "measurement_reader.h"

#include <memory>

// A measurement file read as a file job: the rows go into a new block on the job's thread while the window stays live;
// its progress counts rows, out of the estimate of the whole file's.
class MeasurementReadJob : public FileJob {
    Q_OBJECT
public:
    MeasurementReadJob(const QString &path, qint32 capacity, QObject *parent = nullptr);

    // Meaningful once finished() has been emitted. The block it holds is for the taker; the job keeps no other hold.
    MeasurementReadResult &result() { return *m_result; }

private:
    MeasurementReadJob(const QString &path, qint32 capacity, std::shared_ptr<MeasurementReadResult> result,
                       QObject *parent);

    // Written by the job's thread before it ends.
    std::shared_ptr<MeasurementReadResult> m_result;
};
