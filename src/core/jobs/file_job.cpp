#include "file_job.h"

#include <QMetaMethod>
#include <QThread>

FileJob::FileJob(const QString &path, qint64 total, Work work, QObject *parent)
    : QObject(parent), m_path(path), m_work(std::move(work)),
      m_thread(QThread::create([this] { m_work(m_progress); })) {
    m_progress.setTotal(total);
    m_thread->setParent(this);
    // The thread object lives here, so its end reaches this thread as a queued call.
    connect(m_thread, &QThread::finished, this, &FileJob::finished);
    m_progress.setAsker([this](JobQuestion question) {
        // With nobody to put the question to (a program without windows, a job started without its dialog), waiting
        // for an answer would never end; no is what leaves everything as it was.
        if (!isSignalConnected(QMetaMethod::fromSignal(&FileJob::questionAsked))) {
            m_progress.answer(false);
            return;
        }
        QMetaObject::invokeMethod(
            this, [this, question] { emit questionAsked(question); }, Qt::QueuedConnection);
    });
}

FileJob::~FileJob() {
    m_progress.cancel();
    m_thread->wait();
}

void FileJob::start() {
    m_thread->start();
}

void FileJob::cancel() {
    m_progress.cancel();
}

bool FileJob::isDone() const {
    return m_thread->isFinished();
}
