/*
 * Tags each run of the clockwork with a round number, so timeout() fires only for the current
 * round of an active timer.
 */
#include "tick_timer.h"

#include "tick_clockwork.h"

#include <algorithm>

TickTimer::TickTimer(QObject *parent) : QObject(parent), m_clockwork(TickClockwork::make(this)) {}

TickTimer::~TickTimer() = default;

void TickTimer::setInterval(int milliseconds) {
    m_interval = std::max(milliseconds, 1);
    if (m_active)
        restart();
}

void TickTimer::start() {
    m_active = true;
    restart();
}

void TickTimer::stop() {
    m_active = false;
    ++m_round;
    m_clockwork->halt();
}

void TickTimer::restart() {
    // The interval is 0 until set, so a bare start() ticks every millisecond.
    m_clockwork->run(++m_round, std::max(m_interval, 1));
}

void TickTimer::deliver(quint64 round) {
    if (m_active && round == m_round)
        emit timeout();
}
