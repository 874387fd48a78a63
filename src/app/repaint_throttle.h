#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class QWidget;

// Holds a window's repaints to at most one per screen refresh. On X a repaint first waits for the server to have taken
// the last picture, so a window whose texts change each millisecond would spend its time waiting for the server
// instead of polling. Widgets still take every change at once; what is held back is only the painting, and the last
// change is always painted within one refresh.
class RepaintThrottle : public QObject {
public:
    explicit RepaintThrottle(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int refreshIntervalMs() const;

    QWidget *m_window;
    QElapsedTimer m_sinceRepaint;
    QTimer m_heldRepaint;
};
