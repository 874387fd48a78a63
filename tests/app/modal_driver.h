#pragma once

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

// Answers modal windows as they open, the way a user would, while the code under test runs their event loops. The
// callback is given each modal window that comes to the top (a dialog shown again counts anew) and returns whether
// to keep watching for more.
class ModalDriver : public QObject {
public:
    explicit ModalDriver(std::function<bool(QWidget *)> answer) : m_answer(std::move(answer)) {
        connect(&m_poll, &QTimer::timeout, this, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || modal == m_lastAnswered)
                return;
            m_lastAnswered = modal;
            ++m_answered;
            if (!m_answer(modal))
                m_poll.stop();
        });
        m_poll.start(5);
    }
    int answered() const { return m_answered; }

private:
    std::function<bool(QWidget *)> m_answer;
    QTimer m_poll;
    QPointer<QWidget> m_lastAnswered;
    int m_answered = 0;
};
