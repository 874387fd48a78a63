// Repaint time of the chart against one polyline through every point, the cost of appending, and memory: for points
// that refer to a recording's stored samples, as the chart window plots them (against the sample number and against
// the device time, with the time the readout takes to find the sample under the pointer), and for points the series
// keeps itself.
#include "chart_widget.h"
#include "recording_state.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

double medianMs(int repeats, const std::function<void()> &work) {
    std::vector<double> times;
    for (int i = 0; i < repeats; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Distances as the device sends them: whole millimetres that wander, with the odd spike.
void fill(LineSeries *series, qsizetype count, quint32 seed) {
    QRandomGenerator random(seed);
    int distance = 1000;
    for (qsizetype i = 0; i < count; ++i) {
        distance = std::clamp(distance + int(random.bounded(21)) - 10, 10, 5000);
        series->Add(double(i), random.bounded(100000) == 0 ? distance * 3 : distance);
    }
}

// The same distances stored as a recording stores them, and plotted the way the main window plots a stored sample.
// The device clock restarts every million samples.
void fillFromRecording(LineSeries *series, RecordingState &state, qsizetype count, quint32 seed) {
    QRandomGenerator random(seed);
    int distance = 1000;
    state.reset();
    for (qsizetype i = 0; i < count; ++i) {
        distance = std::clamp(distance + int(random.bounded(21)) - 10, 10, 5000);
        state.CZAS = 1000 + qint32(i % 1'000'000);
        state.ODLEGLOSC = random.bounded(100000) == 0 ? distance * 3 : distance;
        const qint32 x = state.XX;
        state.appendSample();
        series->AddStored(x, state.samples(), state.T1);
    }
}

double peakRssMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    }
    return -1;
}

QPolygonF pixelsOf(const LineSeries &series, const ChartTransform &t) {
    QPolygonF polygon;
    polygon.reserve(series.count());
    const QRect &plot = t.plotRect();
    const ChartRange &r = t.range();
    for (qsizetype i = 0; i < series.count(); ++i)
        polygon.append(QPointF(plot.left() + (series.x(i) - r.xMin) * t.xScale(),
                               plot.bottom() - (series.y(i) - r.yMin) * t.yScale()));
    return polygon;
}

// The readout's look-up of the stored point nearest to an x, over the whole range of the axis.
double nearestLookupNs(const ChartWidget &chart, const LineSeries &series) {
    const ChartRange range = chart.fullRange();
    QRandomGenerator random(3);
    constexpr int lookups = 100'000;
    qsizetype found = 0;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < lookups; ++i)
        found += *series.nearestStored(range.xMin + random.generateDouble() * (range.xMax - range.xMin), chart.xAxis());
    const double ns = double(timer.nsecsElapsed()) / lookups;
    return found > 0 ? ns : -1;
}

double appendMillionMs() {
    ChartWidget chart;
    chart.resize(1032, 303);
    LineSeries *series = chart.addLineSeries();
    chart.show();
    QCoreApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    fill(series, 1'000'000, 1);
    QCoreApplication::processEvents();
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char *argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    ChartWidget chart;
    chart.resize(1032, 303);
    LineSeries *series = chart.addLineSeries();
    series->setLineColor(QColor(0, 0, 255));
    QImage image(chart.size(), QImage::Format_ARGB32_Premultiplied);

    // First the points of a recording, while nothing else has taken memory: the peak is then the samples' and the
    // chart's own. The store holds 9,999,000 samples.
    {
        RecordingState state;
        for (qsizetype count : {qsizetype(1'000'000), qsizetype(SampleBlock::storeCapacity)}) {
            series->Clear();
            QElapsedTimer fillTime;
            fillTime.start();
            fillFromRecording(series, state, count, 2);
            const double appendNs = double(fillTime.nsecsElapsed()) / double(count);
            const double chartMs = medianMs(9, [&] { chart.render(&image); });
            const double sampleLookupNs = nearestLookupNs(chart, *series);
            chart.setXAxis(XAxis::DeviceTime);
            const double timeChartMs = medianMs(9, [&] { chart.render(&image); });
            const double timeLookupNs = nearestLookupNs(chart, *series);
            chart.setXAxis(XAxis::SampleNumber);
            std::printf("recorded points=%lld chart_ms=%.3f device_time_chart_ms=%.3f nearest_ns=%.0f "
                        "device_time_nearest_ns=%.0f append_ns=%.1f peak_rss_mb=%.1f\n",
                        static_cast<long long>(count), chartMs, timeChartMs, sampleLookupNs, timeLookupNs, appendNs,
                        peakRssMb());
            std::fflush(stdout);
        }
        series->Clear();
    }

    // Memory is measured at the largest count before any polyline exists, so only the chart's own data counts.
    const double appendMs = appendMillionMs();
    double peakMb = -1;
    QPen pen(QColor(0, 0, 255), 1);
    pen.setCosmetic(true);

    for (qsizetype count :
         {qsizetype(1'000), qsizetype(10'000), qsizetype(100'000), qsizetype(1'000'000), qsizetype(10'000'000)}) {
        series->Clear();
        fill(series, count, 2);
        const double chartMs = medianMs(9, [&] { chart.render(&image); });
        if (count == 10'000'000)
            peakMb = peakRssMb();

        const QPolygonF polygon = pixelsOf(*series, chart.transform());
        const double polylineMs = medianMs(count >= 1'000'000 ? 3 : 9, [&] {
            QPainter painter(&image);
            painter.setPen(pen);
            painter.drawPolyline(polygon);
        });
        std::printf("points=%lld chart_ms=%.3f polyline_ms=%.3f ratio=%.1f\n", static_cast<long long>(count), chartMs,
                    polylineMs, polylineMs / chartMs);
        std::fflush(stdout);
    }
    std::printf("append_1e6_ms=%.1f peak_rss_mb_at_1e7=%.1f\n", appendMs, peakMb);
    return 0;
}
