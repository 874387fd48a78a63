#pragma once

#include "sample_block.h"

#include <QtGlobal>

#include <array>
#include <memory>
#include <optional>

// How complete a recording is, told by the device's own clock.
struct IntegrityFigures {
    qint64 samples = 0;
    // The samples of the last RecordingIntegrity::rateWindowMs of elapsed device time (see DeviceTimeline) per second
    // of it, or over the recording's elapsed time while it is shorter; none until two samples lie apart in time.
    std::optional<double> framesPerSecond;
    qint64 gaps = 0;
    qint64 framesMissed = 0;
    qint64 longestGapMs = 0;
    qint64 restarts = 0;
    qint64 deviceLosses = 0;
    qint64 rejectedReads = 0;

    friend bool operator==(const IntegrityFigures &, const IntegrityFigures &) = default;
};

// The integrity figures of one recording, kept up to date sample by sample in O(1) and without allocating.
//
// A step is the device time from one sample to the next. The typical step is the median of the last recentSteps
// steps that are not zero, so it follows a slow drift and a changed device rate. A step of more than 1.5 typical
// steps is a gap, in which round(step / typical) - 1 frames were missed. A step back in time is a restart (a device
// reset, or a counter that wrapped); the sample after it begins a new segment of the clock and is neither a gap nor a
// missed frame. A step of zero (a repeated time) is neither.
//
// A device that changes to a lower rate looks, for a few frames, like one that drops frames: each longer step is a
// gap until the median has moved. Once it has, the gaps among the last recentSteps steps that the new typical step
// explains are taken back, so a rate change leaves no gaps behind. Gaps further back are settled.
class RecordingIntegrity {
public:
    static constexpr qint32 rateWindowMs = 5000;
    // Odd, so that the median is one of the steps.
    static constexpr int recentSteps = 15;
    // A median of fewer steps says too little about the device to call a step a gap.
    static constexpr int stepsBeforeJudging = 3;

    RecordingIntegrity() = default;
    // An empty recording whose samples will be appended to `block`.
    explicit RecordingIntegrity(std::shared_ptr<const SampleBlock> block);

    // The figures of samples 1..count of `block` as if they had been recorded one by one: for a recording that is
    // read from a file.
    static RecordingIntegrity over(std::shared_ptr<const SampleBlock> block, qint32 count);

    // Takes in the block's next sample, which must be published. O(log restarts) amortised: the start of the rate
    // window moves on by as many samples as have left it.
    void takeSample();
    void countDeviceLoss() { ++m_deviceLosses; }
    void countRejectedRead() { ++m_rejectedReads; }

    IntegrityFigures figures() const;

private:
    struct Gap {
        qint64 stepNumber;
        qint64 stepMs;
        qint64 missed;
    };

    void takeStep(qint64 stepMs);
    void insertStep(qint64 stepMs);
    qint64 typicalStep() const { return m_sortedSteps[std::size_t(m_stepCount - 1) / 2]; }
    static bool isGap(qint64 stepMs, qint64 typicalMs) { return 2 * stepMs > 3 * typicalMs; }
    // Gaps whose step has left the median's window stay as they are.
    void settleGaps();
    void withdrawExplainedGaps();

    std::shared_ptr<const SampleBlock> m_block;
    const qint32 *m_times = nullptr;
    qint32 m_samples = 0;
    // The first sample of the rate window: the oldest less than rateWindowMs of elapsed device time before the last.
    qint32 m_rateFirst = 1;
    qint64 m_restarts = 0;
    qint64 m_deviceLosses = 0;
    qint64 m_rejectedReads = 0;

    // The recent steps in arrival order (a ring) and sorted, for the median.
    std::array<qint64, recentSteps> m_steps{};
    std::array<qint64, recentSteps> m_sortedSteps{};
    int m_stepCount = 0;
    int m_nextStep = 0;
    qint64 m_stepsSeen = 0;

    qint64 m_gaps = 0;
    qint64 m_framesMissed = 0;
    qint64 m_settledLongestMs = 0;
    // The gaps among the recent steps, oldest first; at most one per step.
    std::array<Gap, recentSteps> m_recentGaps{};
    int m_recentGapCount = 0;
};
