#pragma once

#include <chrono>
#include <cstdint>

using Clock = std::chrono::steady_clock;

// Frame instants on a fixed grid from an origin. Each instant is computed from the origin, never from the previous
// one, so rounding does not accumulate and the long-run rate is exact; a late frame is followed by the next ones
// at their own instants, not a period after it.
class Pacer {
public:
    Pacer(int rate, Clock::time_point origin) : m_rate(rate), m_origin(origin) {}

    Clock::time_point next() const {
        return m_origin + std::chrono::nanoseconds(m_ticks * std::int64_t{1'000'000'000} / m_rate);
    }
    std::chrono::nanoseconds interval() const { return std::chrono::nanoseconds(1'000'000'000 / m_rate); }
    void advance() { ++m_ticks; }
    void restart(Clock::time_point origin) {
        m_origin = origin;
        m_ticks = 0;
    }
    void delay(std::chrono::nanoseconds by) { m_origin += by; }

private:
    int m_rate;
    Clock::time_point m_origin;
    std::int64_t m_ticks = 0;
};
