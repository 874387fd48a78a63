#include "export_job.h"

#include <QThread>

ExportJob::ExportJob(const QString &path, const ClockTime &start, const ClockTime &end, SampleSnapshot samples,
                     QObject *parent)
    : QObject(parent), m_path(path), m_start(start), m_end(end), m_samples(std::move(samples)),
      m_thread(QThread::create([this] {
          m_result =
              writeMeasurementFile(m_path, m_start, m_end, m_samples.times(), m_samples.distances(), &m_progress);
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

void ExportJob::cancel() {
    m_progress.cancel();
}
