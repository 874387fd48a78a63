#pragma once

#include <QObject>

#include <memory>

class TickClockwork;

// The polling timer of the main window: ticks run on the user-interface thread, at most one waits at a time, and
// none runs once the timer is stopped, not even one that was already due. Unlike a plain QTimer, its schedule does
// not drift by the event loop's wake-up latency, so at a 1 ms period it keeps the full rate: the clockwork that
// decides when a tick is due is chosen per platform.
class TickTimer : public QObject {
    Q_OBJECT
public:
    explicit TickTimer(QObject *parent = nullptr);
    ~TickTimer() override;

    int interval() const { return m_interval; }
    // A running timer counts the new period from now.
    void setInterval(int milliseconds);
    bool isActive() const { return m_active; }
    void start();
    void stop();

signals:
    void timeout();

private:
    friend class TickClockwork;

    // Called on this object's thread for every tick the clockwork found due in `round`.
    void deliver(quint64 round);
    void restart();

    std::unique_ptr<TickClockwork> m_clockwork;
    int m_interval = 0;
    bool m_active = false;
    // Every start, stop and new period begins a round; a tick of an earlier round is dropped.
    quint64 m_round = 0;
};
