#include "tick_clockwork.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Qt's own timers on Unix round every wait up to a whole millisecond and count the next period from the late wake-up,
// so at a 1 ms period each tick starts a little later than the one before until one is skipped: about a tenth of
// them where waking up takes 100 us. A thread that sleeps to absolute deadlines keeps the schedule; the ticks
// themselves still run in the event loop.
class ThreadClockwork final : public TickClockwork {
public:
    explicit ThreadClockwork(TickTimer *timer) : m_timer(timer), m_thread([this] { keepTime(); }) {}

    ~ThreadClockwork() override {
        {
            std::lock_guard lock(m_mutex);
            m_quit = true;
        }
        m_changed.notify_one();
        m_thread.join();
    }

    void run(quint64 round, int milliseconds) override {
        {
            std::lock_guard lock(m_mutex);
            m_round = round;
            m_period = std::chrono::milliseconds(milliseconds);
            m_due = Clock::now() + *m_period;
        }
        m_changed.notify_one();
    }

    void halt() override {
        {
            std::lock_guard lock(m_mutex);
            m_period.reset();
        }
        m_changed.notify_one();
    }

private:
    void keepTime() {
        std::unique_lock lock(m_mutex);
        while (!m_quit) {
            if (!m_period) {
                m_changed.wait(lock);
                continue;
            }
            const quint64 round = m_round;
            const Clock::time_point due = m_due;
            if (m_changed.wait_until(lock, due, [&] { return m_quit || !m_period || m_round != round; }))
                continue;
            handOver(round);
            m_due += *m_period;
            // After a stall the schedule starts again from now instead of firing the missed ticks in a burst.
            if (const auto now = Clock::now(); m_due <= now)
                m_due = now + *m_period;
        }
    }

    void handOver(quint64 round) {
        // One tick waits in the event loop at a time: a busy loop skips ticks instead of queueing them.
        if (m_waiting.exchange(true))
            return;
        QMetaObject::invokeMethod(
            m_timer,
            [this, round] {
                m_waiting = false;
                deliver(m_timer, round);
            },
            Qt::QueuedConnection);
    }

    TickTimer *const m_timer;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_quit = false;
    quint64 m_round = 0;
    std::optional<Clock::duration> m_period; // empty while halted
    Clock::time_point m_due;
    std::atomic<bool> m_waiting = false;
    std::thread m_thread; // last: it starts with every other member in place
};

} // namespace

std::unique_ptr<TickClockwork> TickClockwork::make(TickTimer *timer) {
    return std::make_unique<ThreadClockwork>(timer);
}
