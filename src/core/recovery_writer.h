#pragma once

#include "append_file.h"
#include "recovery_format.h"
#include "sample_block.h"

#include <QLockFile>
#include <QObject>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <variant>
#include <vector>

// Writes the recovery file of the current recording on a thread of its own, so that a crash, a killed process or a
// power cut costs at most the last moments of a recording. It follows the recording's sample block: the polling tick
// only publishes a sample there, with no system call and no allocation, and this thread picks up what was published.
//
// Schedule: what was published is handed to the operating system within handOffInterval plus the time of the write
// (a killed program loses at most about that), and forced to the storage device within syncInterval of being written
// (a power cut loses at most about that).
//
// A recording's file is created with its first sample, so a run that records nothing leaves nothing. It is deleted when
// the recording is followed by another (Start, Clear) and by discard(); when the writer ends without either (the
// program dies or is ended without the close question) it stays for the next start to offer.
class RecoveryWriter : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds handOffInterval{100};
    static constexpr std::chrono::milliseconds syncInterval{1000};

    RecoveryWriter(const QString &folder, const RecoveryHeader &run, QObject *parent = nullptr);
    // Writes what was published, puts it on the storage device and closes the file, which stays.
    ~RecoveryWriter() override;

    // A new recording: its samples go to a file of their own; the file of the one before is deleted.
    void follow(std::shared_ptr<const SampleBlock> samples);
    // The device was lost before sample nextSample of the current recording.
    void markGap(qint32 nextSample);
    // The current recording's samples are saved or unwanted: its file is deleted and nothing more is written.
    void discard();

    // The current recording's file, empty until its first sample is written.
    QString filePath() const;

signals:
    // At most once per recording, sent from the writer's thread: the recording is no longer protected, for this
    // reason. What it holds in memory is untouched.
    void failed(const QString &reason);

private:
    struct Follow {
        std::shared_ptr<const SampleBlock> samples;
    };
    struct Gap {
        qint32 nextSample;
    };
    struct Discard {};
    using Command = std::variant<Follow, Gap, Discard>;

    void post(Command command);
    void work();
    void apply(const Command &command);
    // Writes the published samples up to number last.
    void writeUpTo(qint32 last);
    bool openFile();
    void syncIfDue(bool now);
    void fail(const QString &reason);
    // Ends the current recording's file: closed, and deleted unless it is to be kept for the next start.
    void endFile(bool keep);

    const QString m_folder;
    const QByteArray m_header;

    // Shared with the writer's thread.
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<Command> m_commands;
    bool m_stopping = false;
    QString m_path;

    // The writer's thread alone.
    std::shared_ptr<const SampleBlock> m_samples;
    qint32 m_written = 0;
    AppendFile m_file;
    std::unique_ptr<QLockFile> m_lock;
    bool m_failed = false;
    bool m_unsynced = false;
    std::chrono::steady_clock::time_point m_lastSync;

    std::thread m_thread;
};
