/*
 * Writes the samples of a running recording to a recovery file on a worker thread, so that callers
 * only queue a command and return. The worker takes the commands in batches, applies them in order
 * and then writes what the current sample block has published since. A file replaced while a save
 * of its samples runs waits in m_retired until that save ends. The Syncer's thread forces files to
 * disk and reports through a shared SyncOutcome. m_mutex guards the queue, the stop flag and the
 * path shown to callers; the files themselves are touched by the worker alone.
 */
#include "recovery_writer.h"

#include "recovery_folder.h"

#include <QDateTime>
#include <QDir>

#include <algorithm>
#include <atomic>

// Forces files to the storage device on a thread of its own: a sync can take seconds on a slow disk, and the hand-off
// of new samples must not wait for it.
class RecoveryWriter::Syncer {
public:
    // The outcome is shared with the File waiting for it, so either side may be destroyed first.
    struct Job {
        FileSync handle;
        std::shared_ptr<SyncOutcome> outcome;
    };

    Syncer() : m_thread([this] { run(); }) {}
    ~Syncer() {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

    // Takes the jobs when the last ones are done; false, taking nothing, while they are not.
    bool offer(std::vector<Job> &jobs) {
        {
            const std::lock_guard lock(m_mutex);
            // run empties m_jobs as soon as it picks the jobs up, so m_busy has to stand for the
            // time they are being synced.
            if (!m_jobs.empty() || m_busy)
                return false;
            m_jobs = std::move(jobs);
        }
        m_wake.notify_all();
        return true;
    }
    void waitUntilIdle() {
        std::unique_lock lock(m_mutex);
        m_wake.wait(lock, [this] { return m_jobs.empty() && !m_busy; });
    }
    static void sync(Job &job) {
        QString reason;
        // The reason is written before the flag is released and read only after the flag is
        // acquired, so the worker never sees it half written.
        if (!job.handle.sync(reason) && !job.outcome->failed.load(std::memory_order_acquire)) {
            job.outcome->reason = reason;
            job.outcome->failed.store(true, std::memory_order_release);
        }
    }

private:
    void run() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            // Jobs still waiting at a stop are synced first; the thread ends only when none are
            // left.
            if (m_jobs.empty())
                return;
            std::vector<Job> jobs = std::exchange(m_jobs, {});
            m_busy = true;
            // The mutex is free during the sync, so that offer can refuse at once instead of
            // waiting for the disk.
            lock.unlock();
            for (Job &job : jobs)
                sync(job);
            jobs.clear();
            lock.lock();
            m_busy = false;
            m_wake.notify_all();
        }
    }

    std::mutex m_mutex;
    // Serves both run and waitUntilIdle, so notify_all is needed: a single wake-up could go to the
    // wrong one.
    std::condition_variable m_wake;
    std::vector<Job> m_jobs;
    bool m_busy = false;
    bool m_stopping = false;
    // Declared last, because the thread starts at once and uses the members above.
    std::thread m_thread;
};

namespace {

qint64 now() {
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace

RecoveryWriter::RecoveryWriter(const QString &folder, const RecoveryHeader &run, const QString &namePrefix,
                               QObject *parent)
    : QObject(parent), m_folder(folder), m_run(run), m_namePrefix(namePrefix), m_syncer(std::make_unique<Syncer>()),
      m_thread([this] { work(); }) {}

RecoveryWriter::~RecoveryWriter() {
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    // Returns only after the worker has applied the queued commands, written and synced what is
    // left and closed the files, so it can take as long as a slow sync.
    m_thread.join();
}

void RecoveryWriter::follow(std::shared_ptr<const SampleBlock> samples, std::optional<RecoveryHeader> header) {
    post(Follow{std::move(samples), header});
}

void RecoveryWriter::markGap(qint32 nextSample) {
    post(Gap{nextSample});
}

void RecoveryWriter::saveStarted(std::shared_ptr<const SampleBlock> samples) {
    post(SaveStarted{std::move(samples)});
}

void RecoveryWriter::saveEnded(std::shared_ptr<const SampleBlock> samples, qint32 count, bool saved) {
    post(SaveEnded{std::move(samples), count, saved});
}

void RecoveryWriter::discard() {
    post(Discard{});
}

QString RecoveryWriter::filePath() const {
    const std::lock_guard lock(m_mutex);
    return m_currentPath;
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
    const auto due = [this] { return m_stopping || !m_commands.empty(); };
    for (;;) {
        // With nothing to follow there is nothing to pick up: the thread sleeps until it is told something.
        if (followsAnything())
            m_wake.wait_for(lock, handOffInterval, due);
        else
            m_wake.wait(lock, due);
        // Taken together with the stop flag under one lock, so commands posted before the stop are
        // still applied in the last round. The work itself runs unlocked, and callers never wait
        // for the disk.
        std::vector<Command> commands = std::exchange(m_commands, {});
        const bool stopping = m_stopping;
        lock.unlock();
        for (Command &command : commands)
            apply(command);
        if (m_current)
            bringUpToDate(*m_current, m_current->samples->published());
        syncIfDue(stopping);
        if (stopping) {
            // The end of the program removes no file, not even one whose samples are all saved.
            if (m_current)
                close(*m_current, false);
            for (const auto &retired : m_retired)
                close(*retired, false);
            return;
        }
        lock.lock();
    }
}

void RecoveryWriter::apply(Command &command) {
    if (auto *follow = std::get_if<Follow>(&command)) {
        if (m_current)
            retire(std::move(m_current));
        if (follow->samples) {
            // Nothing is created on disk yet: open does that when the first sample is written, so
            // a recording without samples leaves no file.
            m_current = std::make_unique<File>();
            m_current->samples = std::move(follow->samples);
            m_current->header = encodeRecoveryHeader(follow->header.value_or(m_run));
        }
    } else if (const auto *gap = std::get_if<Gap>(&command)) {
        if (!m_current)
            return;
        // The samples before the loss go first; a loss before the first sample leaves nothing to mark.
        bringUpToDate(*m_current, gap->nextSample - 1);
        // For nextSample 101 exactly 100 samples must be written. Behind sample 101 or later, the
        // gap's number would go back and the reader would turn it down.
        if (m_current->file.isOpen() && m_current->written == gap->nextSample - 1)
            append(*m_current, encodeRecoveryGap(gap->nextSample, now()));
    } else if (const auto *started = std::get_if<SaveStarted>(&command)) {
        // A count rather than a flag, as several saves of the same samples may overlap. Each
        // saveStarted needs its saveEnded, or a retired file is kept open until the writer stops.
        if (File *file = fileOf(started->samples))
            ++file->savesRunning;
    } else if (const auto *ended = std::get_if<SaveEnded>(&command)) {
        File *file = fileOf(ended->samples);
        if (!file)
            return;
        --file->savesRunning;
        // Saves may end out of order: after one of 500 samples, a late one of 300 must not lower
        // the mark.
        if (ended->saved)
            file->savedUpTo = std::max(file->savedUpTo, ended->count);
        const auto retired = std::find_if(m_retired.begin(), m_retired.end(),
                                          [file](const std::unique_ptr<File> &f) { return f.get() == file; });
        if (retired != m_retired.end()) {
            // Taken out of the list first, because retire may put it back when another save is
            // still running, and that changes m_retired.
            std::unique_ptr<File> done = std::move(*retired);
            m_retired.erase(retired);
            retire(std::move(done));
        }
    } else {
        // Only the current file is removed; retired ones go on waiting for their saves. close
        // compares the file with m_current to clear the path, so the reset comes after it.
        if (m_current)
            close(*m_current, true);
        m_current.reset();
    }
}

// Files are told apart by the identity of their sample block, not its contents. Null, or a block
// no longer held here, gives nullptr.
RecoveryWriter::File *RecoveryWriter::fileOf(const std::shared_ptr<const SampleBlock> &samples) {
    if (!samples)
        return nullptr;
    if (m_current && m_current->samples == samples)
        return m_current.get();
    for (const auto &retired : m_retired) {
        if (retired->samples == samples)
            return retired.get();
    }
    return nullptr;
}

void RecoveryWriter::retire(std::unique_ptr<File> file) {
    const qint32 recorded = file->samples->published();
    bringUpToDate(*file, recorded);
    // With 500 samples published, a save of all 500 makes the file needless and removes it; a save
    // of 300 does not. Without samples 0 >= 0 holds too, but then there is no file to remove.
    if (file->savedUpTo >= recorded) {
        close(*file, true);
    } else if (file->savesRunning > 0) {
        // The file must be there until the save has made its samples safe, and must say so if it has.
        m_retired.push_back(std::move(file));
    } else {
        close(*file, false);
    }
}

void RecoveryWriter::bringUpToDate(File &file, qint32 last) {
    if (file.failed)
        return;
    // A caller may ask for more than is published; samples beyond that must not be read.
    last = std::min(last, file.samples->published());
    if (last > file.written && (file.file.isOpen() || open(file))) {
        const qint64 writtenAt = now();
        while (file.written < last && !file.failed) {
            const qint32 first = file.written + 1;
            // 150000 new samples become records of 65536, 65536 and 18928, all with the same time.
            const qint32 count = std::min(last - file.written, RecoveryFormat::maxSamplesPerRecord);
            append(file, encodeRecoverySamples(first, file.samples->times(first, count),
                                               file.samples->distances(first, count), writtenAt));
            // Moves on only after a good append, so written never counts samples that did not
            // reach the file.
            if (!file.failed)
                file.written += count;
        }
    }
    // A save is recorded once the samples it covers are in the file, so that a reader never finds it ahead of them.
    if (file.file.isOpen() && file.savedUpTo > file.savedInFile && file.written >= file.savedUpTo) {
        append(file, encodeRecoverySaved(file.savedUpTo, now()));
        file.savedInFile = file.savedUpTo;
    }
}

bool RecoveryWriter::open(File &file) {
    if (!QDir().mkpath(m_folder)) {
        // fail also marks the file as failed, so bringUpToDate does not try to open it again at
        // every hand-off.
        fail(file, QStringLiteral("the folder %1 cannot be created").arg(QDir::toNativeSeparators(m_folder)));
        return false;
    }
    const QString path = newRecoveryPath(m_folder, m_namePrefix);
    // The lock comes before the file, so that no other program can find the file while its lock is
    // free.
    RecoveryLock::Attempt lock = RecoveryLock::take(path);
    if (!lock.lock) {
        fail(file, QStringLiteral("no lock can be taken in %1: %2")
                       .arg(QDir::toNativeSeparators(m_folder),
                            lock.heldElsewhere ? QStringLiteral("another program holds it") : lock.error));
        return false;
    }
    file.lock = std::move(lock.lock);
    if (!file.file.create(path)) {
        fail(file, file.file.errorString());
        return false;
    }
    file.path = path;
    // retire may open a file as well, to write its first samples; only the current file's path is
    // shown to callers.
    if (&file == m_current.get()) {
        const std::lock_guard guard(m_mutex);
        m_currentPath = path;
    }
    append(file, file.header);
    return !file.failed;
}

void RecoveryWriter::append(File &file, const QByteArray &record) {
    // Failure is reported through file.failed, which callers check after the call.
    if (file.file.append(record))
        file.unsynced = true;
    else
        fail(file, file.file.errorString());
}

// The parameter hides the function now(): true means to sync at once, without regard to the
// interval, and to wait for it.
void RecoveryWriter::syncIfDue(bool now) {
    std::vector<File *> files;
    if (m_current)
        files.push_back(m_current.get());
    for (const auto &retired : m_retired)
        files.push_back(retired.get());
    // Done on every call, before the interval is checked. A failure closes its file, and the
    // isOpen test below then leaves it out.
    for (File *file : files)
        takeSyncOutcome(*file);
    const auto time = std::chrono::steady_clock::now();
    if (!now && time - m_lastSync < syncInterval)
        return;
    std::vector<Syncer::Job> jobs;
    std::vector<File *> handedOver;
    for (File *file : files) {
        if (!file->unsynced || !file->file.isOpen())
            continue;
        FileSync handle = file->file.syncHandle();
        if (!handle.isValid())
            continue;
        jobs.push_back({std::move(handle), std::make_shared<SyncOutcome>()});
        handedOver.push_back(file);
    }
    if (jobs.empty())
        return;
    // Copied beforehand, because offer moves the jobs away when it takes them.
    std::vector<std::shared_ptr<SyncOutcome>> outcomes;
    for (const Syncer::Job &job : jobs)
        outcomes.push_back(job.outcome);
    if (now) {
        // The program ends: what was written goes to the disk before the files are closed.
        m_syncer->waitUntilIdle();
        for (Syncer::Job &job : jobs)
            Syncer::sync(job);
    } else if (!m_syncer->offer(jobs)) {
        // The last sync is still running: these files are synced once it is done.
        return;
    }
    // Reached only when the jobs were synced or taken. After a refusal the time and the unsynced
    // marks stay, so the next round tries again.
    m_lastSync = time;
    for (std::size_t i = 0; i < handedOver.size(); ++i) {
        // Cleared at the hand-over, not at the end of the sync: anything appended meanwhile sets
        // it again and gets a later sync.
        handedOver[i]->unsynced = false;
        handedOver[i]->syncOutcome = outcomes[i];
    }
}

void RecoveryWriter::takeSyncOutcome(File &file) {
    // A failed sync ends the file like a failed write, only some rounds later. The failed check
    // keeps one file from being reported twice.
    if (file.syncOutcome && file.syncOutcome->failed.load(std::memory_order_acquire) && !file.failed)
        fail(file, file.syncOutcome->reason);
}

void RecoveryWriter::fail(File &file, const QString &reason) {
    // What is in the file stays readable up to its last whole record, and is offered if the program dies.
    file.failed = true;
    file.file.close();
    // Emitted on the worker thread, so with Qt's default connection a receiver living in another
    // thread gets it through its event loop.
    emit failed(reason);
}

void RecoveryWriter::close(File &file, bool remove) {
    file.file.close();
    // Removed while the lock is still held, so that no other program takes up a file about to
    // vanish. The path is empty when the file was never created.
    if (remove && !file.path.isEmpty())
        removeRecoveryFile(file.path);
    file.lock.reset();
    if (&file == m_current.get()) {
        const std::lock_guard lock(m_mutex);
        m_currentPath.clear();
    }
}
