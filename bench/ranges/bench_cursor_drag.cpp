// The user-interface time of one move of a dragged cursor over a full store: the chart window with 9,999,000 samples
// plotted, cursor B placed, cursor A dragged across the plot. Each move places A on another sample, works out the
// statistics from A to B and the cursor line, and repaints the window. Runs on an X server (Xvfb), or offscreen with
// --offscreen. Prints numbers; never fails.
#include "app_windows.h"
#include "chart_widget.h"
#include "virtual_display.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

void settle() {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char *argv[]) {
    VirtualDisplay display(!(argc > 1 && std::strcmp(argv[1], "--offscreen") == 0));
    QApplication app(argc, argv);
    AppWindows windows;
    windows.form2.show();
    qint32 distance = 1000;
    windows.form1.storeSamples(SampleBlock::storeCapacity, [&](qint32 k) {
        distance = std::clamp(distance + int(quint32(k + 1) * 7919u % 21u) - 10, 10, 5000);
        return std::pair{1001 + 10 * k, distance};
    });
    settle();

    auto *chart = windows.form2.findChild<ChartWidget *>(QStringLiteral("Chart1"));
    const QRect plot = chart->transform().plotRect();
    const int y = plot.center().y();
    chart->placeCursor(ChartWidget::CursorName::B, chart->storedNearColumn(plot.right() - 2));
    chart->placeCursor(ChartWidget::CursorName::A, chart->storedNearColumn(plot.left() + 2));
    settle();
    auto *statistics = windows.form2.findChild<QLabel *>(QStringLiteral("StatisticsLine"));

    QTest::mousePress(chart, Qt::LeftButton, {}, QPoint(plot.left() + 2, y));
    std::vector<double> moveMs;
    for (int x = plot.left() + 4; x < plot.right() - 4; x += 3) {
        QElapsedTimer timer;
        timer.start();
        QTest::mouseMove(chart, QPoint(x, y));
        windows.form2.repaint();
        moveMs.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    QTest::mouseRelease(chart, Qt::LeftButton, {}, QPoint(plot.right() - 4, y));
    std::sort(moveMs.begin(), moveMs.end());
    std::printf("samples=%d moves=%zu move_median_ms=%.2f move_worst_ms=%.2f\nlast line: %s\n",
                SampleBlock::storeCapacity, moveMs.size(), moveMs[moveMs.size() / 2], moveMs.back(),
                qPrintable(statistics->text()));
    return 0;
}
