#pragma once

#include "clock_time.h"
#include "frame_parser.h"
#include "recording_integrity.h"
#include "sample_array.h"
#include "sample_block.h"

#include <QByteArray>
#include <memory>
#include <span>

// All measurement data of a run: the values of the last chunk read, the device clock behind the readout, the chart's
// x counter, the start and save times and the sample store (samples 1..T1 in TIME and PERIODARRAY).
//
// The store has one writer, appendSample(): T1, XX, TIME and PERIODARRAY are views that read it.
class RecordingState : public FrameFields {
public:
    // A smaller store fills up in a few samples, for trying what happens then.
    explicit RecordingState(qint32 storeCapacity = SampleBlock::storeCapacity);
    Q_DISABLE_COPY_MOVE(RecordingState)

    // The run's start: the start line of every recording made in it. An opened file's recording has the file's own.
    void setStartTime(const ClockTime &time);
    void setSaveTime(const ClockTime &time);
    // The current recording's start line; a recording that begins when its first sample arrives sets it then.
    ClockTime startTime() const { return {HOUR1, MIN1, SEC1, HSEC1}; }
    void setRecordingStart(const ClockTime &time);
    ClockTime saveTime() const { return {HOUR2, MIN2, SEC2, HSEC2}; }

    // Splits the accepted device time CZAS into H, MIN, SEK and SETNE. Hours keep counting past 59. A negative time
    // (only a file can hold one) has every part negative, or zero.
    void splitDeviceTime();

    // Empties the store for a new recording of this run, with the run's start line. The recording gets a block of its
    // own: whoever still holds the old one (a save, the recovery file's writer) reads it unchanged.
    void reset();
    // Makes samples read from a file the recording, as if they had been recorded since `start`, with their integrity
    // figures: the block becomes the store, and this state its one writer. Samples stored afterwards go on from
    // them, until a reset.
    void adopt(std::shared_ptr<SampleBlock> samples, const ClockTime &start, const RecordingIntegrity &integrity);

    enum class Append { Stored, Full };
    // Stores (CZAS, ODLEGLOSC) as the next sample and advances the count and XX together. A full store keeps what
    // it has and reports Full.
    Append appendSample();
    qint32 storeCapacity() const { return m_samples->capacity(); }
    // True once per recording: the first time a sample found the store full since the last reset.
    bool takeFullNotice();

    std::span<const qint32> storedTimes() const { return m_samples->times(1, T1); }
    std::span<const qint32> storedDistances() const { return m_samples->distances(1, T1); }
    // The current recording's block; a reset replaces it.
    std::shared_ptr<const SampleBlock> samples() const { return m_samples; }
    // The samples published so far, readable from any thread for as long as it is held.
    SampleSnapshot snapshot() const { return {m_samples, m_samples->published()}; }

    // How complete the recording is; it lives as long as this state, and a reset starts it again.
    const RecordingIntegrity &integrity() const { return m_integrity; }
    // The device vanished during the recording.
    void countDeviceLoss() { m_integrity.countDeviceLoss(); }
    // A read held bytes but gave no sample, and none of them wait for the rest of a frame.
    void countRejectedRead() { m_integrity.countRejectedRead(); }

    QByteArray ODCZYT;
    const qint32 &T1 = m_count; // the sample count n
    qint32 SETNE = 0;
    qint32 SEK = 0;
    qint32 MIN = 0;
    qint32 H = 0;
    const qint32 &XX = m_x; // the chart's x of the next sample
    quint16 HOUR1 = 0, MIN1 = 0, SEC1 = 0, HSEC1 = 0;
    quint16 HOUR2 = 0, MIN2 = 0, SEC2 = 0, HSEC2 = 0;
    SampleArray TIME{nullptr};
    SampleArray PERIODARRAY{nullptr};

private:
    void startBlock(qint32 storeCapacity);
    void useBlock(std::shared_ptr<SampleBlock> samples);

    std::shared_ptr<SampleBlock> m_samples;
    RecordingIntegrity m_integrity;
    ClockTime m_runStart;
    qint32 m_count = 0;
    qint32 m_x = 0;
    enum class FullNotice { NotDue, Due, Given };
    FullNotice m_fullNotice = FullNotice::NotDue;
};
