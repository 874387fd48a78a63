#pragma once

#include <QApplication>
#include <QByteArray>
#include <QElapsedTimer>

#include <ctime>

namespace detail {

inline double threadCpuNs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e9 + double(ts.tv_nsec);
}

} // namespace detail

// The longest time one event took on the user-interface thread, nested events included in the outermost, by the clock
// and in the thread's own processor time: the second is what the program itself held the thread for, apart from the
// time the system gave to other processes meanwhile.
class StallTimedApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override {
        if (m_depth > 0 || !m_watching)
            return QApplication::notify(receiver, event);
        const char *className = receiver->metaObject()->className();
        const int type = int(event->type());
        ++m_depth;
        QElapsedTimer clock;
        clock.start();
        const double cpuBefore = detail::threadCpuNs();
        const bool handled = QApplication::notify(receiver, event);
        const double cpuNs = detail::threadCpuNs() - cpuBefore;
        const qint64 ns = clock.nsecsElapsed();
        --m_depth;
        const QByteArray what = QByteArray(className) + " event " + QByteArray::number(type);
        if (ns > m_longestNs) {
            m_longestNs = ns;
            m_longest = what;
        }
        if (cpuNs > m_longestCpuNs) {
            m_longestCpuNs = cpuNs;
            m_longestCpu = what;
        }
        return handled;
    }
    // Watching anew forgets the longest event seen before.
    void watch(bool on) {
        if (on && !m_watching) {
            m_longestNs = 0;
            m_longest.clear();
            m_longestCpuNs = 0;
            m_longestCpu.clear();
        }
        m_watching = on;
    }
    double longestMs() const { return double(m_longestNs) / 1e6; }
    // "12.3 ms (TForm1 event 77), cpu 4.5 ms (TForm2 event 12)"
    QByteArray longest() const {
        return QByteArray::number(double(m_longestNs) / 1e6, 'f', 1) + " ms (" + m_longest + "), cpu " +
               QByteArray::number(m_longestCpuNs / 1e6, 'f', 1) + " ms (" + m_longestCpu + ')';
    }

private:
    bool m_watching = false;
    int m_depth = 0;
    qint64 m_longestNs = 0;
    QByteArray m_longest;
    double m_longestCpuNs = 0;
    QByteArray m_longestCpu;
};
