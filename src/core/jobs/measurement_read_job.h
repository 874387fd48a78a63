#pragma once

#include "file_job.h"
#include "measurement_reader.h"
#include "recording_integrity.h"

#include <memory>

// A measurement file read as a file job: the rows go into a new block on the job's thread while the window stays live,
// and the recording's integrity figures are worked out there too; its progress counts rows, out of the estimate of
// the whole file's.
class MeasurementReadJob : public FileJob {
    Q_OBJECT
public:
    MeasurementReadJob(const QString &path, qint32 capacity, QObject *parent = nullptr);

    struct Outcome {
        MeasurementReadResult read;
        // The figures of the samples read, when the file was read.
        RecordingIntegrity integrity;
    };

    // Meaningful once finished() has been emitted. The block it holds is for the taker.
    Outcome &outcome() { return *m_outcome; }

private:
    MeasurementReadJob(const QString &path, qint32 capacity, std::shared_ptr<Outcome> outcome, QObject *parent);

    // Written by the job's thread before it ends.
    std::shared_ptr<Outcome> m_outcome;
};
