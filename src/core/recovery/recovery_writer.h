#pragma once

#include "append_file.h"
#include "recovery_format.h"
#include "recovery_lock.h"
#include "sample_block.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <variant>
#include <vector>

// Writes the recovery files of the recordings on a thread of its own, so that a crash, a killed process or a power cut
// costs at most the last moments of a recording. It follows the current recording's sample block: the polling tick
// only publishes a sample there, with no system call and no allocation, and this thread picks up what was published.
//
// Schedule: what was published is handed to the operating system every handOffInterval (a killed program loses at most
// about that, plus the time of one write), and forced to the storage device every syncInterval by a thread of its own,
// so that a slow disk delays only that (a power cut loses at most about that, plus the time of one sync).
//
// A recording's file is created with its first sample, so a recording without samples leaves nothing. A file goes only
// when its samples are safe: when a save of all of them has succeeded, or on discard(). A recording that ends (another
// one is followed) with samples that were not saved leaves its file for the next start to offer; while a save of it
// runs, the file waits for that save's end and goes if it saved everything. Saves are recorded in the file, so that
// what is offered later says what was saved.
class RecoveryWriter : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds handOffInterval{100};
    static constexpr std::chrono::milliseconds syncInterval{1000};

    // The files go to `folder`, their names beginning with `namePrefix` (see newRecoveryPath).
    RecoveryWriter(const QString &folder, const RecoveryHeader &run, const QString &namePrefix = {},
                   QObject *parent = nullptr);
    // Writes what was published, puts it on the storage device and closes the files, which stay.
    ~RecoveryWriter() override;

    // The recording now made: its samples go to a file of their own, all of them from the first. Null when the current
    // samples need no protection (they came from a file). A recording with a header of its own (one that goes on from
    // an opened file's samples, or one that begins when its first sample arrives) has it in its file instead of the
    // run's.
    void follow(std::shared_ptr<const SampleBlock> samples, std::optional<RecoveryHeader> header = std::nullopt);
    // The device was lost before sample nextSample of the current recording.
    void markGap(qint32 nextSample);
    // A save of samples of this recording has begun, and has ended: samples 1..count are saved, if `saved`.
    void saveStarted(std::shared_ptr<const SampleBlock> samples);
    void saveEnded(std::shared_ptr<const SampleBlock> samples, qint32 count, bool saved);
    // The current recording's samples are not wanted: its file is deleted, and nothing is followed any more.
    void discard();

    // The current recording's file, empty until its first sample is written.
    QString filePath() const;

signals:
    // At most once per recording, sent from a thread of the writer: the recording is no longer protected, for this
    // reason. What it holds in memory is untouched.
    void failed(const QString &reason);

private:
    struct Follow {
        std::shared_ptr<const SampleBlock> samples;
        std::optional<RecoveryHeader> header;
    };
    struct Gap {
        qint32 nextSample;
    };
    struct SaveStarted {
        std::shared_ptr<const SampleBlock> samples;
    };
    struct SaveEnded {
        std::shared_ptr<const SampleBlock> samples;
        qint32 count;
        bool saved;
    };
    struct Discard {};
    using Command = std::variant<Follow, Gap, SaveStarted, SaveEnded, Discard>;

    // How a file's last sync went: written by the syncing thread, read by the writer's.
    struct SyncOutcome {
        std::atomic<bool> failed{false};
        // Written before failed is set.
        QString reason;
    };

    // One recording's file, and what the writer's thread knows of it.
    struct File {
        std::shared_ptr<const SampleBlock> samples;
        QByteArray header;
        QString path;
        std::unique_ptr<RecoveryLock> lock;
        AppendFile file;
        qint32 written = 0;
        // The samples known to be saved, and how far the file says so.
        qint32 savedUpTo = 0;
        qint32 savedInFile = 0;
        int savesRunning = 0;
        bool failed = false;
        bool unsynced = false;
        std::shared_ptr<SyncOutcome> syncOutcome;
    };

    class Syncer;

    void post(Command command);
    void work();
    void apply(Command &command);
    File *fileOf(const std::shared_ptr<const SampleBlock> &samples);
    // Brings a file up to date: the published samples up to number last, and what was saved.
    void bringUpToDate(File &file, qint32 last);
    bool open(File &file);
    void append(File &file, const QByteArray &record);
    void syncIfDue(bool now);
    // A sync that failed since the last look ends the file's protection.
    void takeSyncOutcome(File &file);
    void fail(File &file, const QString &reason);
    // A recording is no longer the current one; its file waits for the saves running, goes if all is saved, or stays.
    void retire(std::unique_ptr<File> file);
    // Ends a file: closed, its lock let go, and deleted when its samples are safe.
    void close(File &file, bool remove);
    bool followsAnything() const { return m_current || !m_retired.empty(); }

    const QString m_folder;
    const RecoveryHeader m_run;
    const QString m_namePrefix;

    // Shared with the writer's thread.
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<Command> m_commands;
    bool m_stopping = false;
    QString m_currentPath;

    // The writer's thread alone.
    std::unique_ptr<File> m_current;
    // Ended recordings whose files wait for a save.
    std::vector<std::unique_ptr<File>> m_retired;
    std::chrono::steady_clock::time_point m_lastSync;
    std::unique_ptr<Syncer> m_syncer;

    std::thread m_thread;
};
