#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <functional>

class QWidget;

// Paces work whose result only the screen shows to one turn per refresh of the screen a widget is on, and to at most
// `mostPerSecond` turns a second. Asked when the last turn is a turn's interval ago, the turn is now; asked sooner, the
// turn is held and `held` runs once that interval is over, however often it was asked meanwhile. A turn taken now makes
// a held one unnecessary.
class RefreshPacer {
public:
    RefreshPacer(QWidget *widget, int mostPerSecond, std::function<void()> held);

    // True when the turn is now; false when it is held.
    bool takeTurn();

private:
    int turnIntervalMs() const;

    QWidget *m_widget;
    int m_shortestIntervalMs;
    QElapsedTimer m_sinceTurn;
    // The interval as of the last turn: asked for at every change the engine tells of, looking the screen up would cost
    // more than the rest of the pacing.
    qint64 m_turnIntervalMs = 0;
    QTimer m_held;
};
