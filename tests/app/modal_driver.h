#pragma once

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

// Answers modal windows as they open, the way a user would, while the code under test runs their event loops. The
// callback is given each modal window that comes to the top and returns whether to keep watching for more. A window
// counts anew each time it comes to the top: when one that opened over it closes, and when it is shown again after
// closing (a dialog kept for reuse); it is not given again while it stays on top waiting for its answer to act.
class ModalDriver : public QObject {
public:
    explicit ModalDriver(std::function<bool(QWidget *)> answer) : m_answer(std::move(answer)) {
        connect(&m_poll, &QTimer::timeout, this, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || modal == m_onTop)
                return;
            // Watched before the answer, which may close it at once.
            m_onTop = modal;
            modal->installEventFilter(this);
            ++m_answered;
            if (!m_answer(modal))
                m_poll.stop();
        });
        m_poll.start(5);
    }
    int answered() const { return m_answered; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Hide) {
            watched->removeEventFilter(this);
            if (watched == m_onTop)
                m_onTop = nullptr;
        }
        return false;
    }

private:
    std::function<bool(QWidget *)> m_answer;
    QTimer m_poll;
    QPointer<QWidget> m_onTop; // the last window answered, until it closes
    int m_answered = 0;
};
