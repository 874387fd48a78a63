#pragma once

#include "pacer.h"
#include "sim_options.h"

#include <cstdint>
#include <random>
#include <string>

// The measuring device itself: what it measures, its running clock, and the noise on its line.
class FrameSource {
public:
    FrameSource(Pattern pattern, int rate, Clock::time_point powerOn);

    // The frame for measurement number `index` (from 0) taken at `at`.
    std::string frame(std::int64_t index, Clock::time_point at);
    void restartClock(Clock::time_point at) { m_clockBase = at; }

    // Bytes that can sit between frames without forming or breaking one.
    std::string garbage();
    // A cut strictly inside a frame of `length` bytes, so both parts are non-empty.
    std::size_t cutInside(std::size_t length);

private:
    int distance(std::int64_t index);

    Pattern m_pattern;
    int m_rate;
    Clock::time_point m_clockBase;
    // Fixed seed: two runs with the same options send the same distances and faults.
    std::mt19937 m_random{20240601};
};
