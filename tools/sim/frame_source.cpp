#include "frame_source.h"

#include <cmath>
#include <numbers>

namespace {

// The device's clock reads this at power-on and after a restart; well above the logger's 110 ms threshold, so the
// very first frame is accepted.
constexpr std::int64_t clockStartMs = 1000;

constexpr int steadyDistance = 250;
constexpr int rampLow = 10;
constexpr int rampHigh = 1000;
constexpr int sineCentre = 500;
constexpr int sineAmplitude = 300;
constexpr int sineNoise = 20;
constexpr int cycleSeconds = 10;

bool mayBeGarbage(unsigned char byte) {
    return byte != 'Y' && byte != 'T' && byte != 'E' && !(byte >= '0' && byte <= '9');
}

} // namespace

FrameSource::FrameSource(Pattern pattern, int rate, Clock::time_point powerOn)
    : m_pattern(pattern), m_rate(rate), m_clockBase(powerOn) {}

std::string FrameSource::frame(std::int64_t index, Clock::time_point at) {
    const auto deviceMs =
        clockStartMs + std::chrono::duration_cast<std::chrono::milliseconds>(at - m_clockBase).count();
    return "YY" + std::to_string(distance(index)) + "T" + std::to_string(deviceMs) + "E";
}

// The distance follows the frame number, not the wall clock, so pauses and waits for a reader do not bend the curve.
int FrameSource::distance(std::int64_t index) {
    const std::int64_t framesPerCycle = std::int64_t{cycleSeconds} * m_rate;
    const std::int64_t step = index % framesPerCycle;
    switch (m_pattern) {
    case Pattern::Steady:
        return steadyDistance;
    case Pattern::Ramp:
        return rampLow + static_cast<int>(step * (rampHigh - rampLow) / framesPerCycle);
    case Pattern::Sine: {
        const double phase = 2 * std::numbers::pi * static_cast<double>(step) / static_cast<double>(framesPerCycle);
        const int noise = std::uniform_int_distribution<int>(-sineNoise, sineNoise)(m_random);
        return sineCentre + static_cast<int>(std::lround(sineAmplitude * std::sin(phase))) + noise;
    }
    }
    return steadyDistance;
}

std::string FrameSource::garbage() {
    std::uniform_int_distribution<int> length(1, 8);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string bytes;
    for (int n = length(m_random); n > 0;) {
        const auto b = static_cast<unsigned char>(byte(m_random));
        if (mayBeGarbage(b)) {
            bytes.push_back(static_cast<char>(b));
            --n;
        }
    }
    return bytes;
}

std::size_t FrameSource::cutInside(std::size_t length) {
    return std::uniform_int_distribution<std::size_t>(1, length - 1)(m_random);
}
