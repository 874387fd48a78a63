#pragma once

#include "tick_timer.h"

#include <memory>

// Decides when a tick is due and hands it over on the timer's own thread. One implementation per platform.
class TickClockwork {
public:
    static std::unique_ptr<TickClockwork> make(TickTimer *timer);
    virtual ~TickClockwork() = default;

    // Ticks every `milliseconds`, counted from now, for `round`.
    virtual void run(quint64 round, int milliseconds) = 0;
    virtual void halt() = 0;

protected:
    static void deliver(TickTimer *timer, quint64 round) { timer->deliver(round); }
};
