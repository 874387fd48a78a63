/*
 * Carries a recording's published samples to disk on a background thread. The public methods only
 * queue commands under the mutex; work() wakes for them or after handOffInterval, applies them in
 * order, appends newly published samples and syncs when due. File, lock and counters belong to
 * that thread alone and need no mutex, while the path is shared with filePath().
 */
#include "recovery_writer.h"

#include "recovery_folder.h"

#include <QDateTime>
#include <QDir>

#include <algorithm>

// The thread starts here and uses the other members at once, so m_thread must stay the last one
// declared.
RecoveryWriter::RecoveryWriter(const QString &folder, const RecoveryHeader &run, QObject *parent)
    : QObject(parent), m_folder(folder), m_header(encodeRecoveryHeader(run)), m_thread([this] { work(); }) {}

RecoveryWriter::~RecoveryWriter() {
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void RecoveryWriter::follow(std::shared_ptr<const SampleBlock> samples) {
    post(Follow{std::move(samples)});
}

void RecoveryWriter::markGap(qint32 nextSample) {
    post(Gap{nextSample});
}

void RecoveryWriter::discard() {
    post(Discard{});
}

QString RecoveryWriter::filePath() const {
    const std::lock_guard lock(m_mutex);
    return m_path;
}

void RecoveryWriter::post(Command command) {
    {
        const std::lock_guard lock(m_mutex);
        m_commands.push_back(std::move(command));
    }
    m_wake.notify_one();
}

void RecoveryWriter::work() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait_for(lock, handOffInterval, [this] { return m_stopping || !m_commands.empty(); });
        // Commands and the stop flag are taken under one lock, so what was posted before the stop
        // is still applied in the last round.
        const std::vector<Command> commands = std::exchange(m_commands, {});
        const bool stopping = m_stopping;
        // Opening and ending a file take this mutex themselves, so holding it here would deadlock;
        // it would also make post() wait for the disk.
        lock.unlock();
        for (const Command &command : commands)
            apply(command);
        writeUpTo(m_samples ? m_samples->published() : 0);
        syncIfDue(stopping);
        if (stopping) {
            endFile(true);
            return;
        }
        lock.lock();
    }
}

void RecoveryWriter::apply(const Command &command) {
    if (const auto *follow = std::get_if<Follow>(&command)) {
        // Has to come before the assignment, since endFile() also clears m_samples.
        endFile(false);
        m_samples = follow->samples;
    } else if (const auto *gap = std::get_if<Gap>(&command)) {
        // The samples before the loss go first; a loss before the first sample leaves nothing to mark.
        writeUpTo(gap->nextSample - 1);
        // A gap before sample 41 is marked only once exactly 40 samples are written, because the
        // reader stops at a record whose number is not the next one.
        if (m_file.isOpen() && m_written == gap->nextSample - 1 && !m_failed) {
            if (m_file.append(encodeRecoveryGap(gap->nextSample, QDateTime::currentMSecsSinceEpoch())))
                m_unsynced = true;
            else
                fail(m_file.errorString());
        }
    } else {
        endFile(false);
        m_samples.reset();
    }
}

void RecoveryWriter::writeUpTo(qint32 last) {
    if (!m_samples || m_failed)
        return;
    last = std::min(last, m_samples->published());
    if (last <= m_written || (!m_file.isOpen() && !openFile()))
        return;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // 100000 waiting samples become two records, of 65536 and 34464. m_written moves on only after
    // a successful append.
    while (m_written < last) {
        const qint32 first = m_written + 1;
        const qint32 count = std::min(last - m_written, RecoveryFormat::maxSamplesPerRecord);
        if (!m_file.append(encodeRecoverySamples(first, m_samples->times(first, count),
                                                 m_samples->distances(first, count), now))) {
            fail(m_file.errorString());
            return;
        }
        m_written += count;
        m_unsynced = true;
    }
}

bool RecoveryWriter::openFile() {
    if (!QDir().mkpath(m_folder)) {
        fail(QStringLiteral("the folder %1 cannot be created").arg(QDir::toNativeSeparators(m_folder)));
        return false;
    }
    const QString path = newRecoveryPath(m_folder);
    // The lock is taken before the file exists, so another program listing the folder never finds
    // the file unlocked.
    m_lock = lockRecoveryFile(path);
    if (!m_lock) {
        fail(QStringLiteral("no lock can be taken in %1").arg(QDir::toNativeSeparators(m_folder)));
        return false;
    }
    if (!m_file.create(path)) {
        fail(m_file.errorString());
        return false;
    }
    {
        const std::lock_guard lock(m_mutex);
        m_path = path;
    }
    if (!m_file.append(m_header)) {
        fail(m_file.errorString());
        return false;
    }
    // Forgets the sync time of the file before, which would otherwise put off this file's first
    // sync.
    m_lastSync = {};
    return true;
}

void RecoveryWriter::syncIfDue(bool now) {
    if (!m_unsynced || !m_file.isOpen())
        return;
    const auto time = std::chrono::steady_clock::now();
    if (!now && time - m_lastSync < syncInterval)
        return;
    if (!m_file.sync()) {
        fail(m_file.errorString());
        return;
    }
    m_unsynced = false;
    m_lastSync = time;
}

// The path and the lock are kept, so endFile() can still delete the file. m_failed blocks further
// writes until then.
void RecoveryWriter::fail(const QString &reason) {
    // What is in the file stays readable up to its last whole record, and is offered if the program dies.
    m_failed = true;
    m_file.close();
    emit failed(reason);
}

// The file is closed before it is deleted, as Windows may refuse to remove an open one. An empty
// path means that no file was created.
void RecoveryWriter::endFile(bool keep) {
    m_file.close();
    QString path;
    {
        const std::lock_guard lock(m_mutex);
        path = std::exchange(m_path, {});
    }
    if (!keep && !path.isEmpty())
        removeRecoveryFile(path);
    m_lock.reset();
    m_samples.reset();
    m_written = 0;
    m_failed = false;
    m_unsynced = false;
}
