/*
 * Judges each new sample by its device time: takeSample() sorts out repeats and restarts and hands
 * every forward step to takeStep(), which tests it against the median of the steps before it and
 * then adds it to them. Gaps stay revocable while their step is in that median's window, and
 * figures() combines the settled and the revocable ones. Samples must be taken in block order,
 * since each is compared with its predecessor.
 */
#include "recording_integrity.h"

#include <algorithm>

// The parameter is empty once moved from, so the times come from m_block, which is declared first
// and keeps them alive.
RecordingIntegrity::RecordingIntegrity(std::shared_ptr<const SampleBlock> block)
    : m_block(std::move(block)), m_times(m_block->times(0, 0).data()) {}

RecordingIntegrity RecordingIntegrity::over(std::shared_ptr<const SampleBlock> block, qint32 count) {
    RecordingIntegrity integrity(std::move(block));
    for (qint32 i = 0; i < count; ++i)
        integrity.takeSample();
    return integrity;
}

void RecordingIntegrity::takeSample() {
    const qint32 sample = ++m_samples;
    if (sample == 1)
        return;
    const qint32 timeMs = m_times[sample];
    const qint32 previousMs = m_times[sample - 1];
    // Checked first, so that a step across a restart never reaches the median.
    if (DeviceTimeline::ranBack(previousMs, timeMs))
        ++m_restarts;
    else if (timeMs > previousMs)
        takeStep(qint64(timeMs) - previousMs);
    const qint64 elapsedMs = m_block->elapsedMs(sample);
    // Ends at the newest sample at the latest. With that one at 12000 ms, a sample at 7000 leaves
    // the window and one at 7001 stays.
    while (m_block->elapsedMs(m_rateFirst) + rateWindowMs <= elapsedMs)
        ++m_rateFirst;
}

void RecordingIntegrity::takeStep(qint64 stepMs) {
    ++m_stepsSeen;
    // Before a gap is added, so that m_recentGaps has room: at step 20 the gaps up to step 5
    // settle, leaving at most 14.
    settleGaps();
    if (m_stepCount >= stepsBeforeJudging) {
        const qint64 typicalMs = typicalStep();
        if (isGap(stepMs, typicalMs)) {
            // Rounds to nearest in whole numbers: a step of 60 at a typical 20 gives 140 / 40 - 1
            // = 2 missed.
            const qint64 missed = (2 * stepMs + typicalMs) / (2 * typicalMs) - 1;
            m_recentGaps[std::size_t(m_recentGapCount++)] = {m_stepsSeen, stepMs, missed};
            ++m_gaps;
            m_framesMissed += missed;
        }
    }
    const qint64 typicalBefore = m_stepCount > 0 ? typicalStep() : 0;
    insertStep(stepMs);
    // A lower or equal median cannot explain a gap. After steps 10, 10, 10, the fourth step of 20
    // lifts the median to 20, and all four gaps go.
    if (typicalStep() > typicalBefore)
        withdrawExplainedGaps();
}

void RecordingIntegrity::insertStep(qint64 stepMs) {
    const auto sortedEnd = m_sortedSteps.begin() + m_stepCount;
    if (m_stepCount == recentSteps) {
        // The oldest step leaves: its place in the ring takes the new one.
        const auto oldest = std::lower_bound(m_sortedSteps.begin(), sortedEnd, m_steps[std::size_t(m_nextStep)]);
        std::move(oldest + 1, sortedEnd, oldest);
        --m_stepCount;
    }
    m_steps[std::size_t(m_nextStep)] = stepMs;
    m_nextStep = (m_nextStep + 1) % recentSteps;
    const auto end = m_sortedSteps.begin() + m_stepCount;
    const auto place = std::upper_bound(m_sortedSteps.begin(), end, stepMs);
    std::move_backward(place, end, end + 1);
    *place = stepMs;
    ++m_stepCount;
}

void RecordingIntegrity::settleGaps() {
    int settled = 0;
    while (settled < m_recentGapCount && m_recentGaps[std::size_t(settled)].stepNumber <= m_stepsSeen - recentSteps) {
        m_settledLongestMs = std::max(m_settledLongestMs, m_recentGaps[std::size_t(settled)].stepMs);
        ++settled;
    }
    std::move(m_recentGaps.begin() + settled, m_recentGaps.begin() + m_recentGapCount, m_recentGaps.begin());
    m_recentGapCount -= settled;
}

void RecordingIntegrity::withdrawExplainedGaps() {
    const qint64 typicalMs = typicalStep();
    const auto end = m_recentGaps.begin() + m_recentGapCount;
    // Keeps the order, on which settleGaps() relies to stop at the first recent gap.
    const auto kept = std::remove_if(m_recentGaps.begin(), end, [&](const Gap &gap) {
        if (isGap(gap.stepMs, typicalMs))
            return false;
        --m_gaps;
        m_framesMissed -= gap.missed;
        return true;
    });
    m_recentGapCount = int(kept - m_recentGaps.begin());
}

IntegrityFigures RecordingIntegrity::figures() const {
    IntegrityFigures f;
    f.samples = m_samples;
    const qint64 lastMs = m_samples > 0 ? m_block->elapsedMs(m_samples) : 0;
    // Samples are counted here, steps below: one every 10 ms puts 500 in the window, and 11
    // samples over 100 ms make 10 steps, both 100 per second.
    if (lastMs >= rateWindowMs) {
        // The samples in the last rateWindowMs, silent stretches in it included.
        f.framesPerSecond = double(m_samples - m_rateFirst + 1) * 1000.0 / double(rateWindowMs);
    } else if (lastMs > 0) {
        // A recording younger than the window: its steps per second so far.
        f.framesPerSecond = double(m_samples - 1) * 1000.0 / double(lastMs);
    }
    f.gaps = m_gaps;
    f.framesMissed = m_framesMissed;
    // Recent gaps are added at each call, as a withdrawn one must leave no trace in the maximum.
    f.longestGapMs = m_settledLongestMs;
    for (int i = 0; i < m_recentGapCount; ++i)
        f.longestGapMs = std::max(f.longestGapMs, m_recentGaps[std::size_t(i)].stepMs);
    f.restarts = m_restarts;
    f.deviceLosses = m_deviceLosses;
    f.rejectedReads = m_rejectedReads;
    return f;
}
