#pragma once

#include "clock_time.h"
#include "recording_integrity.h"
#include "sample_array.h"
#include "sample_block.h"

#include <memory>
#include <span>
#include <vector>

// What the recording engine publishes of its recording, as one reader took it at one moment: the samples published
// by then (held, so they stay readable whatever the recording does afterwards), the start line, the integrity figures
// and where the device was lost. Any thread may take one and keep it.
struct RecordingView {
    // How the recording shown began: with the run, by Start or Clear, or as a file that was opened.
    enum class Origin { Run, Reset, Opened };

    std::shared_ptr<const SampleBlock> block;
    // Tells one recording from the next: it changes whenever another recording replaces this one.
    quint64 number = 0;
    Origin origin = Origin::Run;
    ClockTime start;
    // When the recording began, in milliseconds since 1970 UTC: the run's start, or its first sample's arrival.
    qint64 beganAtMs = 0;
    // When the latest save began: the end line it wrote. Zero before the first.
    ClockTime saveTime;
    IntegrityFigures integrity;
    // The samples that follow a loss of the device, ascending; a loss after the last sample is noted already.
    std::shared_ptr<const std::vector<qint32>> gapsBefore;
    // Samples are stored as frames arrive (the tick runs).
    bool recording = false;
    // Some samples shown are in no file yet.
    bool unsaved = false;

    // The sample count n, and the chart's x of the next sample, which equals it.
    qint32 T1 = 0;
    qint32 XX = 0;
    // The samples' device times and distances, indexed 1 to T1.
    SampleArray TIME{nullptr};
    SampleArray PERIODARRAY{nullptr};

    ClockTime startTime() const { return start; }
    SampleSnapshot snapshot() const { return {block, T1}; }
    std::span<const qint32> storedTimes() const { return block->times(1, T1); }
    std::span<const qint32> storedDistances() const { return block->distances(1, T1); }
};
