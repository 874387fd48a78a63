#include "tick_clockwork.h"

#include <QTimer>

namespace {

// Qt runs a precise timer of a short period on Windows' multimedia timer, whose schedule does not drift with the
// event loop's wake-ups, so it keeps a 1 ms period at full rate as it is.
class QtClockwork final : public TickClockwork {
public:
    explicit QtClockwork(TickTimer *timer) {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, timer, [this, timer] { deliver(timer, m_round); });
    }

    void run(quint64 round, int milliseconds) override {
        m_round = round;
        m_timer.start(milliseconds);
    }

    void halt() override { m_timer.stop(); }

private:
    QTimer m_timer;
    quint64 m_round = 0;
};

} // namespace

std::unique_ptr<TickClockwork> TickClockwork::make(TickTimer *timer) {
    return std::make_unique<QtClockwork>(timer);
}
