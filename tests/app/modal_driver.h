#pragma once

#include <QApplication>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

// Answers modal windows as they open, the way a user would, while the code under test runs their event loops. The
// callback is given each modal window that comes to the top and returns whether to keep watching for more. A window
// is answered once while it stays open, also when another one opens over it and closes again; once it has closed,
// showing it again (a dialog kept for reuse) counts anew.
class ModalDriver : public QObject {
public:
    explicit ModalDriver(std::function<bool(QWidget *)> answer) : m_answer(std::move(answer)) {
        connect(&m_poll, &QTimer::timeout, this, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || m_open.contains(modal))
                return;
            // Watched before the answer, which may close it at once.
            m_open.append(modal);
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
            m_open.removeIf([watched](const QPointer<QWidget> &open) { return open == watched || !open; });
        }
        return false;
    }

private:
    std::function<bool(QWidget *)> m_answer;
    QTimer m_poll;
    QList<QPointer<QWidget>> m_open; // answered and not closed since
    int m_answered = 0;
};
