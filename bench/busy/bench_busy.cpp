// Frames kept while the window is busy: the real windows on an X server, the chart window shown, a 1 ms period, and
// the simulator sending over a fast line; for 10 s each, the window left alone, the chart window resized every 20 ms,
// the save dialog held open, and the chart repainting ten million points. For each: the frames the simulator logged
// in the recording's span of device time against the samples stored, and the chart's own integrity figures. Then the
// same with a USB adapter's 16 ms packets at 100 frames/s and with bursts of ten frames. Prints numbers; never fails.
//
// Usage: bench_busy [--offscreen] [--seconds S]
#include "app_windows.h"
#include "chart_widget.h"
#include "modal_driver.h"
#include "port_session.h"
#include "simulated_device.h"
#include "virtual_display.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

namespace {

void runEventsFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The simulator with the options of one line.
class Line {
public:
    Line(const QStringList &options, const QString &logPath) {
        m_sim.setStandardErrorFile(QProcess::nullDevice());
        m_sim.start(QStringLiteral(SIM_PATH), options + QStringList{QStringLiteral("--pattern"),
                                                                    QStringLiteral("ramp"), QStringLiteral("--log"),
                                                                    logPath});
        if (m_sim.waitForStarted() && m_sim.waitForReadyRead(10000))
            m_path = QString::fromLocal8Bit(m_sim.readLine().trimmed());
    }
    ~Line() {
        m_sim.terminate();
        if (!m_sim.waitForFinished(5000))
            m_sim.kill();
    }
    QString path() const { return m_path; }

private:
    QProcess m_sim;
    QString m_path;
};

struct Outcome {
    qint64 sent = 0;
    qint64 stored = 0;
    qint64 missing = 0;
    qint64 wrong = 0;
    IntegrityFigures figures;
};

// Records for `seconds` while `busy` keeps the window busy, and compares what was stored with what was sent.
Outcome record(AppWindows &windows, const QString &logPath, int seconds, const std::function<void(int)> &busy) {
    auto *toggle = windows.in1<QPushButton>("Button3");
    if (windows.recording())
        toggle->click();
    toggle->click(); // a new recording
    busy(seconds * 1000);
    toggle->click(); // stop
    runEventsFor(200);
    const RecordingView view = windows.form1.recording();
    Outcome outcome;
    outcome.stored = view.T1;
    outcome.figures = view.integrity;
    if (view.T1 < 2)
        return outcome;
    const qint32 first = view.TIME[1];
    const qint32 last = view.TIME[view.T1];
    const Log log = readLog(logPath);
    QSet<qint32> storedTimes;
    for (qint32 k = 1; k <= view.T1; ++k) {
        storedTimes.insert(view.TIME[k]);
        const auto frame = log.frames.constFind(view.TIME[k]);
        outcome.wrong += frame == log.frames.cend() || *frame != view.PERIODARRAY[k];
    }
    for (auto it = log.frames.cbegin(); it != log.frames.cend(); ++it) {
        if (it.key() < first || it.key() > last)
            continue;
        ++outcome.sent;
        outcome.missing += !storedTimes.contains(it.key());
    }
    return outcome;
}

void report(const char *line, const char *busy, const Outcome &o) {
    std::printf("line=\"%s\" busy=\"%s\" frames_sent=%lld stored=%lld missing=%lld missing_share=%.4f%% wrong=%lld "
                "integrity: gaps=%lld frames_missed=%lld frames_per_s=%.1f\n",
                line, busy, static_cast<long long>(o.sent), static_cast<long long>(o.stored),
                static_cast<long long>(o.missing), o.sent > 0 ? 100.0 * double(o.missing) / double(o.sent) : 0.0,
                static_cast<long long>(o.wrong), static_cast<long long>(o.figures.gaps),
                static_cast<long long>(o.figures.framesMissed), o.figures.framesPerSecond.value_or(0));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[]) {
    bool offscreen = false;
    int seconds = 10;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--offscreen") == 0)
            offscreen = true;
        else if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc)
            seconds = std::max(1, std::atoi(argv[++i]));
    }
    VirtualDisplay display(!offscreen);
    QApplication app(argc, argv);
    QTemporaryDir work;
    AppWindows windows;
    windows.form1.show();
    windows.form2.show();
    windows.in1<QSlider>("TrackBar1")->setValue(1);

    // Ten million points the chart draws beside the recording, in its second series.
    const std::shared_ptr<SampleBlock> crowd = SampleBlock::create(10'000'000);
    for (qint32 k = 1; k <= 10'000'000; ++k)
        crowd->append(k, 100 + k % 997);

    const auto alone = [](int ms) { runEventsFor(ms); };
    const auto resizing = [&](int ms) {
        QTimer timer;
        int step = 0;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            windows.form2.resize(700 + 300 * (step % 2), 500 + 200 * (step % 2));
            ++step;
        });
        timer.start(20);
        runEventsFor(ms);
    };
    const auto saveDialogOpen = [&](int ms) {
        ModalDriver driver([&](QWidget *dialog) {
            QTimer::singleShot(ms, dialog, [dialog] {
                dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
            });
            return false;
        });
        windows.in1<QPushButton>("Button2")->click();
    };
    const auto repaintingMillions = [&](int ms) {
        windows.form2.Chart1LineSeries2->AddStored(0, crowd, 1, crowd->published());
        auto *chart = windows.form2.findChild<ChartWidget *>(QStringLiteral("Chart1"));
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, chart, [chart] { chart->repaint(); });
        timer.start(20);
        runEventsFor(ms);
        windows.form2.Chart1LineSeries2->Clear();
    };

    struct Busy {
        const char *name;
        std::function<void(int)> run;
    };
    const Busy everyCase[] = {{"alone", alone},
                              {"chart resized every 20 ms", resizing},
                              {"save dialog open", saveDialogOpen},
                              {"chart repainting 1e7 points", repaintingMillions}};
    struct LineCase {
        const char *name;
        QStringList options;
    };
    const LineCase lines[] = {
        {"500 frames/s, 921600 baud", {QStringLiteral("--rate"), QStringLiteral("500"), QStringLiteral("--baud"),
                                       QStringLiteral("921600")}},
        {"100 frames/s, USB packets every 16 ms",
         {QStringLiteral("--rate"), QStringLiteral("100"), QStringLiteral("--packet-ms"), QStringLiteral("16")}},
        {"bursts of 10 frames", {QStringLiteral("--rate"), QStringLiteral("100"), QStringLiteral("--burst"),
                                 QStringLiteral("10")}},
    };
    int cell = 0;
    for (const LineCase &line : lines) {
        const QString logPath = work.filePath(QStringLiteral("sent-%1.log").arg(cell++));
        Line sim(line.options, logPath);
        if (sim.path().isEmpty() || !runPortCommand(windows, sim.path()).isEmpty()) {
            std::printf("the simulator's port could not be opened\n");
            return 1;
        }
        runEventsFor(500);
        for (const Busy &busy : everyCase)
            report(line.name, busy.name, record(windows, logPath, seconds, busy.run));
    }
    return 0;
}
