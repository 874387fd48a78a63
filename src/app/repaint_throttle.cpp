#include "repaint_throttle.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// What a screen that reports no refresh rate is taken to have.
constexpr double defaultRefreshHz = 60;

} // namespace

RepaintThrottle::RepaintThrottle(QWidget *window) : QObject(window), m_window(window) {
    m_heldRepaint.setSingleShot(true);
    m_heldRepaint.setTimerType(Qt::PreciseTimer);
    // Qt asks for no further repaint while one is pending, so a held request is sent again once it is due.
    connect(&m_heldRepaint, &QTimer::timeout, this,
            [this] { QCoreApplication::postEvent(m_window, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority); });
    window->installEventFilter(this);
}

int RepaintThrottle::refreshIntervalMs() const {
    const QScreen *screen = m_window->screen();
    const double hz = screen && screen->refreshRate() > 1 ? screen->refreshRate() : defaultRefreshHz;
    return std::max(1, int(std::floor(1000.0 / hz)));
}

bool RepaintThrottle::eventFilter(QObject *watched, QEvent *event) {
    if (watched != m_window || event->type() != QEvent::UpdateRequest)
        return false;
    const qint64 interval = refreshIntervalMs();
    if (m_sinceRepaint.isValid() && m_sinceRepaint.elapsed() < interval) {
        if (!m_heldRepaint.isActive())
            m_heldRepaint.start(int(interval - m_sinceRepaint.elapsed()));
        return true;
    }
    m_sinceRepaint.start();
    return false;
}
