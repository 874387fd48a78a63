/*
 * Writes ended parts one at a time. complete() numbers and queues a part, startNext() starts an
 * export job for the oldest one, and jobEnded() names the file, reports to the session and starts
 * the next. A non-null m_job marks the writer as busy, and becameIdle follows when the queue runs
 * empty.
 */
#include "part_writer.h"

#include "exclusive_rename.h"
#include "export_job.h"
#include "part_name.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

namespace {

// A name beside `name` that no part and no user file has: hidden, and not a measurement file's.
QString hiddenNameBeside(const QString &name) {
    const QFileInfo file(name);
    return file.dir().filePath(QStringLiteral(".distance-capture-%1.writing")
                                   .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0')));
}

// More than a folder of parts of one name could ever hold.
constexpr int suffixesTried = 100000;

} // namespace

PartWriter::PartWriter(RecordingSession &session, const QString &pattern, QObject *parent)
    : QObject(parent), m_session(session), m_pattern(pattern) {}

PartWriter::~PartWriter() = default;

void PartWriter::complete(const RecordingSession::SaveInput &part, qint64 beganAtMs) {
    // Numbered on arrival, so a part that fails keeps its number: if part 2 fails, the next is
    // still 3.
    m_waiting.push_back({part, beganAtMs, ++m_numbered});
    if (!m_job)
        startNext();
}

void PartWriter::startNext() {
    if (m_waiting.empty()) {
        emit becameIdle();
        return;
    }
    // Kept in a member because jobEnded() needs the part's number, beginning and samples again.
    m_writing = std::move(m_waiting.front());
    m_waiting.pop_front();
    const QString name = partName(m_pattern, QDateTime::fromMSecsSinceEpoch(m_writing.beganAtMs), m_writing.number);
    m_job =
        new ExportJob(hiddenNameBeside(name), m_writing.part.start, m_writing.part.end, m_writing.part.samples, this);
    connect(m_job, &ExportJob::finished, this, &PartWriter::jobEnded);
    m_job->start();
}

void PartWriter::jobEnded() {
    // Clearing m_job lets startNext() set a new one. The job is sending the signal being handled,
    // so it is deleted later, which also keeps `result` valid to the end of this method.
    ExportJob *job = std::exchange(m_job, nullptr);
    job->deleteLater();
    const ExportResult &result = job->result();
    const QString name = partName(m_pattern, QDateTime::fromMSecsSinceEpoch(m_writing.beganAtMs), m_writing.number);
    QString error = result.message;
    // A finished file that cannot be named counts as a failure too, with the reason in `error`.
    const QString path = result.ok() ? nameWritten(job->path(), name, error) : QString();
    const SampleSnapshot &samples = m_writing.part.samples;
    // The session learns the outcome before the signals go out; success is reported only once the
    // file has its final name.
    m_session.saveEnded(samples.block, samples.count, !path.isEmpty());
    if (path.isEmpty()) {
        QFile::remove(job->path());
        emit partFailed(
            QStringLiteral("Part %1 (%2 rows) could not be written as %3: %4. Its rows are kept in its "
                           "recovery file in %5 for --recover.")
                .arg(m_writing.number)
                .arg(samples.count)
                .arg(QDir::toNativeSeparators(name), error, QDir::toNativeSeparators(QFileInfo(name).absolutePath())));
    } else {
        // Counted before the signal, so its receivers read figures that include this part.
        ++m_completed;
        m_rows += samples.count;
        emit partCompleted(path, samples.count);
    }
    // Drops this part's hold on its samples. startNext() comes after the signals, so a failure is
    // known before becameIdle can end the run.
    m_writing = {};
    startNext();
}

QString PartWriter::nameWritten(const QString &written, const QString &name, QString &error) {
    // The rename itself is the test for a free name. With data.csv and data-2.csv present, the
    // third try gives data-3.csv.
    for (int suffix = 1; suffix <= suffixesTried; ++suffix) {
        const QString candidate = suffix == 1 ? name : nameWithSuffix(name, suffix);
        const ExclusiveRename renamed = renameExclusively(written, candidate);
        if (renamed.outcome == ExclusiveRename::Outcome::Renamed)
            return candidate;
        if (renamed.outcome == ExclusiveRename::Outcome::Failed) {
            error = renamed.error;
            return {};
        }
    }
    error = QStringLiteral("every name with a suffix is taken");
    return {};
}
