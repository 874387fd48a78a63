// How busy the program gets when the line delivers junk: the longest gap between two polls of the recording engine
// (on its own thread), and the longest single event of the user-interface thread, while the real main window (and
// the chart window) take noise, NUL bytes, as much as the port holds, and ten thousand frames at once, each written
// as fast as the line takes it. The window stays responsive when no event takes more than 50 ms. Prints numbers;
// never fails.
#include "app_windows.h"
#include "port_feed.h"
#include "port_session.h"
#include "pty_device.h"
#include "recording_session.h"
#include "tserialport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSlider>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cstdio>

namespace {

constexpr double responsiveLimitMs = 50;

// Times every event the user-interface thread handles.
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override {
        // Other threads' events (the recording engine's) are theirs to time.
        if (QThread::currentThread() != thread())
            return QApplication::notify(receiver, event);
        if (m_depth++ > 0) {
            // Sent from inside another event's handling: already part of that one's time.
            const bool handled = QApplication::notify(receiver, event);
            --m_depth;
            return handled;
        }
        QElapsedTimer clock;
        clock.start();
        const bool handled = QApplication::notify(receiver, event);
        const qint64 ns = clock.nsecsElapsed();
        --m_depth;
        longestEventNs = qMax(longestEventNs, ns);
        return handled;
    }

    qint64 longestEventNs = 0;

private:
    int m_depth = 0;
};

// The gaps between the recording engine's polls, on its thread: a poll that takes long shows as a long gap.
class PollGaps {
public:
    explicit PollGaps(RecordingSession &session) : m_session(session) {
        m_clock.start();
        session.setTickObserverForTesting([this] {
            const qint64 now = m_clock.nsecsElapsed();
            const qint64 last = m_last.exchange(now);
            if (last >= 0)
                m_longestNs = std::max(m_longestNs.load(), now - last);
            ++m_polls;
        });
    }
    ~PollGaps() { m_session.setTickObserverForTesting({}); }
    void restart() {
        m_longestNs = 0;
        m_polls = 0;
    }
    qint64 longestNs() const { return m_longestNs; }
    qint64 polls() const { return m_polls; }

private:
    RecordingSession &m_session;
    QElapsedTimer m_clock;
    std::atomic<qint64> m_last = -1;
    std::atomic<qint64> m_longestNs = 0;
    std::atomic<qint64> m_polls = 0;
};

void runEventsFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void report(const char *name, qint64 bytes, const TimedApplication &app, const PollGaps &polls, qint32 samples) {
    const double pollGapMs = double(polls.longestNs()) / 1e6;
    const double eventMs = double(app.longestEventNs) / 1e6;
    std::printf("case=\"%s\" bytes=%lld polls=%lld samples=%d max_poll_gap_ms=%.2f max_ui_event_ms=%.2f "
                "within_%.0f_ms=%s\n",
                name, static_cast<long long>(bytes), static_cast<long long>(polls.polls()), samples, pollGapMs,
                eventMs, responsiveLimitMs, qMax(pollGapMs, eventMs) <= responsiveLimitMs ? "yes" : "no");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[]) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TimedApplication app(argc, argv);
    AppWindows windows;
    windows.form1.show();
    windows.form2.show();
    PtyDevice device;
    windows.in1<QSlider>("TrackBar1")->setValue(1);
    runPortCommand(windows, device.path());
    PollGaps polls(windows.form1.session());

    const QByteArray first = deviceFrame(123, 4567);
    const std::pair<const char *, QByteArray> chunks[] = {
        {"line noise 64 KiB", lineNoise(64 * 1024, 1)},
        {"NUL bytes 4 KiB", QByteArray(4096, '\0')},
        {"frame, then any bytes up to all the port holds (1 MiB)",
         first + anyBytes(TSerialPort::ReadBufferBytes - first.size(), 3)},
        {"10000 frames", frameRun(10000)},
    };
    for (const auto &[name, chunk] : chunks) {
        app.longestEventNs = 0;
        polls.restart();
        const qint32 before = windows.form1.recording().T1;
        for (qsizetype sent = 0; sent < chunk.size();)
            sent += device.write(chunk.sliced(sent));
        // The polls that take it, then the repaints they cause.
        runEventsFor(300);
        report(name, chunk.size(), app, polls, windows.form1.recording().T1 - before);
    }

    // A line that never stops: frames drowned in any bytes, as fast as the line takes them, for three seconds.
    qint64 streamed = 0;
    app.longestEventNs = 0;
    polls.restart();
    const qint32 before = windows.form1.recording().T1;
    QElapsedTimer clock;
    clock.start();
    for (int block = 0; clock.elapsed() < 3000; ++block) {
        streamed += device.write(deviceFrame(200 + block % 700, 1000 + block) + anyBytes(4096, quint32(block)));
        runEventsFor(1);
    }
    report("frames in any bytes, streamed for 3 s", streamed, app, polls, windows.form1.recording().T1 - before);
    return 0;
}
