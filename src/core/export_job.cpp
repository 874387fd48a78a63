#include "export_job.h"

#include <QThread>

ExportJob::ExportJob(const QString &path, const ClockTime &start, const ClockTime &end, SampleSnapshot samples,
                     QObject *parent)
    : QObject(parent), m_path(path), m_start(start), m_end(end), m_samples(std::move(samples)),
      m_block(m_samples.block), m_thread(QThread::create([this] {
          m_result =
              writeMeasurementFile(m_path, m_start, m_end, m_samples.times(), m_samples.distances(), &m_progress);
          // When a new recording has begun meanwhile, this is the last hold on the old one, and letting go frees up
          // to 80 MB: work for this thread, not for the one waiting for the outcome.
          m_samples.block.reset();
      })) {
    m_thread->setParent(this);
    // The thread object lives here, so its end reaches this thread as a queued call.
    connect(m_thread, &QThread::finished, this, &ExportJob::finished);
}

ExportJob::~ExportJob() {
    m_progress.cancel();
    m_thread->wait();
}

void ExportJob::start() {
    m_thread->start();
}

bool ExportJob::isDone() const {
    return m_thread->isFinished();
}

bool ExportJob::writes(const SampleSnapshot &samples) const {
    // A block that is gone can't be the one asked about, which its asker holds.
    return samples.count == m_samples.count && samples.block == m_block.lock();
}

void ExportJob::cancel() {
    m_progress.cancel();
}
