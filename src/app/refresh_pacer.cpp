#include "refresh_pacer.h"

#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// What a screen that reports no refresh rate is taken to have.
constexpr double defaultRefreshHz = 60;

} // namespace

RefreshPacer::RefreshPacer(QWidget *widget, int mostPerSecond, std::function<void()> held)
    : m_widget(widget), m_shortestIntervalMs(int(std::ceil(1000.0 / mostPerSecond))) {
    m_held.setSingleShot(true);
    m_held.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_held, &QTimer::timeout, &m_held, std::move(held));
}

int RefreshPacer::turnIntervalMs() const {
    const QScreen *screen = m_widget->screen();
    const double hz = screen && screen->refreshRate() > 1 ? screen->refreshRate() : defaultRefreshHz;
    return std::max(int(std::floor(1000.0 / hz)), m_shortestIntervalMs);
}

bool RefreshPacer::takeTurn() {
    if (m_sinceTurn.isValid()) {
        if (const qint64 elapsed = m_sinceTurn.elapsed(); elapsed < m_turnIntervalMs) {
            if (!m_held.isActive())
                m_held.start(int(m_turnIntervalMs - elapsed));
            return false;
        }
    }
    m_sinceTurn.start();
    m_turnIntervalMs = turnIntervalMs();
    m_held.stop();
    return true;
}
