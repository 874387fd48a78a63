#pragma once

#include "acquisition_step.h"
#include "byte_source.h"
#include "live_readout.h"
#include "measurement_read_job.h"
#include "recording_state.h"
#include "recording_view.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QThread;
class RecoveryWriter;
class TickTimer;

// The recording engine. It owns the recording: the recording state with its sample block, the acquisition step and
// its begun frame, the integrity figures, the feed of the recovery journal, and whether samples are unsaved. It takes
// the device's frames on a thread of its own, so a busy window costs no frame: paced by the polling timer Timer1 (one
// poll and at most one read a period), or as the bytes arrive.
//
// Commands come from the thread that made the engine, in order; each has taken effect, between two ticks, when it
// returns. What the windows show they read from what the engine publishes (view(), takeReadout()), at their own pace:
// changed() tells them, at most once until they acknowledge it, so a fast device never wakes them per frame.
class RecordingSession : public QObject {
    Q_OBJECT
public:
    struct Setup {
        qint32 storeCapacity = SampleBlock::storeCapacity;
        // Where the recovery files go.
        QString recoveryFolder{};
        // The run's start: the start line of every recording of the run, and its date for the recovery offer.
        ClockTime runStart{};
        qint64 runStartedAtMs = 0;
        // The polling timer's period at the start, in milliseconds.
        int periodMs = 100;
        // Where a recording's start line comes from: the run's start (the window's recordings), or the moment its
        // first sample arrived (the command-line recorder's parts).
        enum class StartLine { Run, FirstSample };
        StartLine startLine = StartLine::Run;
        // What the names of the recovery files begin with.
        QString recoveryPrefix{};
    };

    // How frames are taken while recording.
    enum class Taking {
        // A poll every period, as the window's polling timer does: the first whole frame of a read, and of the later
        // ones of that read those at least a period (by the device's clock) after the last sample.
        Polled,
        // Every whole frame, read as the bytes arrive.
        EveryFrame,
    };

    explicit RecordingSession(const Setup &setup);
    // Stops taking frames and ends the engine's thread; the recovery files are brought up to date and stay.
    ~RecordingSession() override;
    Q_DISABLE_COPY_MOVE(RecordingSession)

    // --- Commands -------------------------------------------------------------------------------------------------

    // Start: a new recording, with the run's start line, from frames that arrive from now on.
    void start();
    // No sample is stored once it returns.
    void stop();
    // Recording goes on into the current samples, from frames that arrive from now on; nothing when it runs already.
    void resume();
    // A new recording; recording stays on or off. The readout's distance shows "0".
    void clear();
    void setPeriod(int milliseconds);
    void setTaking(Taking taking);
    // A port was opened: its bytes are the device's from now on. A new connection shares no frame with the last.
    void attachSource(std::shared_ptr<ByteSource> source);
    // The port was closed.
    void detachSource();
    // The device vanished: the recording notes where.
    void deviceLost();
    // Takes a sample as if a frame had brought it: for filling the store without a device. Runs `count` samples of
    // `sample(k)`, k from 0, in one command.
    void storeSamples(qint32 count, const std::function<std::pair<qint32, qint32>(qint32)> &sample);

    // What a save of the current samples writes: they, held, with the start line and this moment as the end line.
    // The recovery journal keeps their file until the save has ended.
    struct SaveInput {
        SampleSnapshot samples;
        ClockTime start;
        ClockTime end;
    };
    SaveInput beginSave();
    // A save of samples 1..rows of `samples` ended; `saved` when the file holds them. Saving every sample shown makes
    // the recording saved.
    void saveEnded(const std::shared_ptr<const SampleBlock> &samples, qint32 rows, bool saved);
    // An opened file becomes the recording, replacing `replaced`, unless another recording began or samples were
    // stored since: then false, and nothing changes. With `discardReplaced` the replaced samples were not wanted:
    // their recovery file goes.
    bool adopt(MeasurementReadJob::Outcome &opened, const SampleSnapshot &replaced, bool discardReplaced);
    // The current recording's samples are not wanted (Discard on closing): its recovery file goes.
    void discardRecording();

    // A recording that holds this many samples gives way to the next before the next sample is stored, as nextPart()
    // does; 0 never.
    void setPartRows(qint32 rows);
    // The current recording ends here, if it holds samples, and the next one begins with the next frame: partEnded()
    // tells what to save. No frame falls between the two, and none is in both.
    void nextPart();
    // Once this many samples have been stored since start(), across parts, the recording ends its part and stops by
    // itself, and limitReached() tells; 0: never.
    void setSampleLimit(qint64 samples);

    // --- What it publishes, for any thread ---------------------------------------------------------------------------

    RecordingView view() const;
    // The readout's texts noted since the last take.
    LiveReadout::Texts takeReadout();
    bool isRecording() const;
    bool hasUnsavedSamples() const;
    int period() const { return m_periodMs.load(std::memory_order_relaxed); }
    // Polls made since the engine began: the tick rate, for a benchmark.
    quint64 ticks() const { return m_ticks.load(std::memory_order_relaxed); }
    // The reader has taken what was published: the next change is told again.
    void acknowledgeChanges() { m_changeTold.store(false, std::memory_order_release); }

    // Runs one poll now, as a tick of the timer does: for a test that wants its polls where it puts them.
    void pollForTesting();
    // Calls `observer` on the engine's thread after every poll of the timer, for a benchmark that times them.
    void setTickObserverForTesting(std::function<void()> observer);

signals:
    // What view() or takeReadout() give has changed since the last acknowledgeChanges().
    void changed();
    // A sample found the store full: told once per recording. Sent from the engine's thread.
    void storeFull(qint32 capacity);
    // The recording is no longer protected by its recovery file, for this reason. Sent from another thread.
    void recordingUnprotected(const QString &reason);
    // A recording ended as a part (see nextPart): `part` is to be saved, and its save's end told with saveEnded(); its
    // recovery file stays until then. `beganAtMs` is when it began, in milliseconds since 1970 UTC. Sent from the
    // engine's thread.
    void partEnded(const RecordingSession::SaveInput &part, qint64 beganAtMs);
    // The sample limit was reached: the recording has stopped. Sent from the engine's thread.
    void limitReached();

private:
    // Runs `command` on the engine's thread and returns once it has.
    void run(const std::function<void()> &command);

    // The engine's thread alone.
    void Timer1Timer();
    void takeWaiting();
    void takeChunk(QByteArray read);
    bool storeAccepted();
    void endPart();
    void resetRecording(RecordingView::Origin origin);
    void startFresh();
    void setRecording(bool on);
    void publish();
    void noteChange();

    const qint32 m_storeCapacity;
    const Setup::StartLine m_startLine;
    const qint64 m_runStartedAtMs;
    QThread *m_thread;
    std::unique_ptr<RecoveryWriter> m_recovery;

    // The engine's thread alone.
    RecordingState m_state;
    AcquisitionStep m_step;
    std::shared_ptr<ByteSource> m_source;
    TickTimer *Timer1 = nullptr;
    std::function<void()> m_tickObserver;
    Taking m_taking = Taking::Polled;
    bool m_recording = false;
    bool m_unsaved = false;
    // Whether the recovery journal follows the current recording; an opened file's does not, until samples are added.
    bool m_recoveryFollows = true;
    quint64 m_number = 0;
    qint32 m_partRows = 0;
    qint64 m_sampleLimit = 0;
    qint64 m_storedSinceStart = 0;
    // When the current recording began, in milliseconds since 1970 UTC.
    qint64 m_beganAtMs;
    RecordingView::Origin m_origin = RecordingView::Origin::Run;
    std::shared_ptr<const std::vector<qint32>> m_gapsBefore = std::make_shared<std::vector<qint32>>();

    // Published: written by the engine's thread, taken by any.
    mutable std::mutex m_published;
    RecordingView m_view;
    LiveReadout m_readout;

    std::atomic<int> m_periodMs;
    std::atomic<quint64> m_ticks{0};
    std::atomic<bool> m_changeTold{false};
    // An arrival is on its way to the engine's thread: further ones need not be.
    std::atomic<bool> m_arrivalPending{false};
};
