#include "tform2.h"

#include "dropped_file.h"
#include "handler_guard.h"
#include "integrity_line.h"

#include <QCloseEvent>
#include <QLabel>
#include <QTimer>

#include <algorithm>

TForm2 *Form2 = nullptr;

namespace {

// The empty strip the window keeps left of the chart.
constexpr int chartLeftGap = 50;
// A line that changed more often could not be read anyway, and each change costs a layout of its text.
constexpr int integrityRefreshMs = 250;
// The line lies over the chart, so a change of its own costs a repaint of the chart beneath it. A change due within
// this long is made as the chart repaints for new data, which it does more often, and is painted with it.
constexpr int integrityWithChartMs = 100;
// Where the integrity line's text begins, from the chart's left edge.
constexpr int integrityIndent = 4;

} // namespace

TForm2::TForm2(QWidget *parent) : QWidget(parent) {
    setupUi(this);
    acceptFileDrops(this, [this](const QString &path) { emit fileDropped(path); });
    // Designer keeps no position for a top-level window.
    move(685, 189);

    Chart1LineSeries1 = Chart1->addLineSeries();
    Chart1LineSeries1->setLineColor(QColor(0, 0, 255));
    Chart1LineSeries1->setMarkersVisible(true);
    Chart1LineSeries1->setMarkerHandler(
        [this](const LineSeries *series, QPainter *painter, qsizetype index, QPoint pixel) {
            runGuarded([&] { Chart1LineSeries1CustomDrawPointer(series, painter, index, pixel); });
        });

    Chart1LineSeries2 = Chart1->addLineSeries();
    Chart1LineSeries2->setMarkerHandler(
        [this](const LineSeries *series, QPainter *painter, qsizetype index, QPoint pixel) {
            runGuarded([&] { Chart1LineSeries2CustomDrawPointer(series, painter, index, pixel); });
        });

    Chart1BarSeries1 = Chart1->addBarSeries();
    Chart1BarSeries1->setFillColor(QColor(255, 0, 0));

    // Over the chart's top edge, which the chart keeps free of the plot for it: the window's own geometry stays as
    // designed. A label, so that screen readers read it.
    m_integrityLine = new QLabel(this);
    m_integrityLine->setObjectName(QStringLiteral("IntegrityLine"));
    m_integrityLine->setIndent(integrityIndent);
    // Clicks and drags over it are the chart's.
    m_integrityLine->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_integrityLine->setText(integrityLine(IntegrityFigures{}));
    m_integrityLine->raise();
    m_integrityRefresh.setSingleShot(true);
    m_integrityRefresh.setInterval(integrityRefreshMs);
    connect(&m_integrityRefresh, &QTimer::timeout, this, [this] { runGuarded([this] { refreshIntegrityLine(); }); });
    connect(Chart1, &ChartWidget::repaintingForNewData, this, [this] {
        if (m_integrityRefresh.isActive() && m_integrityRefresh.remainingTime() <= integrityWithChartMs) {
            m_integrityRefresh.stop();
            runGuarded([this] { refreshIntegrityLine(); });
        }
    });

    FormCreate();
}

void TForm2::showFullRange() {
    Chart1->resetZoom();
}

void TForm2::showRecording(const RecordingView &view) {
    if (view.number != m_shownRecording) {
        m_shownRecording = view.number;
        m_shownSamples = 0;
        m_shownGaps = 0;
        if (view.origin != RecordingView::Origin::Run) {
            Chart1LineSeries1->Clear();
            Chart1BarSeries1->Clear();
        }
        // Start and Clear begin the series at the origin; an opened file's samples are all there is.
        if (view.origin == RecordingView::Origin::Reset)
            Chart1LineSeries1->Add(0, 0);
        appendSamples(view, view.T1);
        if (view.origin == RecordingView::Origin::Opened)
            showFullRange();
    } else {
        appendSamples(view, view.T1);
    }
    if (view.integrity != m_figures || m_integrityLine->text().isEmpty()) {
        m_figures = view.integrity;
        if (!m_integrityRefresh.isActive())
            m_integrityRefresh.start();
    }
}

void TForm2::appendSamples(const RecordingView &view, qint32 last) {
    const std::vector<qint32> &gaps = *view.gapsBefore;
    // The points refer to the stored samples instead of keeping copies, so a full store is not held twice.
    while (m_shownSamples < last || (m_shownGaps < gaps.size() && gaps[m_shownGaps] <= m_shownSamples + 1)) {
        if (m_shownGaps < gaps.size() && gaps[m_shownGaps] <= m_shownSamples + 1) {
            Chart1LineSeries1->markGap();
            ++m_shownGaps;
            continue;
        }
        const qint32 upTo = m_shownGaps < gaps.size() ? std::min(last, gaps[m_shownGaps] - 1) : last;
        Chart1LineSeries1->AddStored(m_shownSamples, view.block, m_shownSamples + 1, upTo - m_shownSamples);
        m_shownSamples = upTo;
    }
}

void TForm2::refreshIntegrityLine() {
    const QString text = integrityLine(m_figures);
    if (text != m_integrityLine->text())
        m_integrityLine->setText(text);
}

void TForm2::closeEvent(QCloseEvent *event) {
    runGuarded([this] { FormClose(); });
    // Accepting only hides the window: it is never deleted on close.
    event->accept();
}

void TForm2::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    runGuarded([this] { FormResize(); });
}

void TForm2::FormCreate() {
    seedDistanceSeries();
}

void TForm2::FormClose() {
    seedDistanceSeries();
}

// The chart is docked to the right edge, so it keeps the full height; only its width follows the window.
void TForm2::FormResize() {
    const int chartWidth = std::max(0, width() - chartLeftGap);
    Chart1->setGeometry(width() - chartWidth, 0, chartWidth, height());
    const int lineHeight = m_integrityLine->sizeHint().height();
    m_integrityLine->setGeometry(Chart1->x(), 0, chartWidth, lineHeight);
    Chart1->setTopMargin(lineHeight);
}

// The series' own markers are replaced by these, which draw nothing: the line stays bare.
void TForm2::Chart1LineSeries1CustomDrawPointer(const LineSeries *, QPainter *, qsizetype, QPoint) {}

void TForm2::Chart1LineSeries2CustomDrawPointer(const LineSeries *, QPainter *, qsizetype, QPoint) {}

// The two seed points give the empty chart an x range of 0 to 50.
void TForm2::seedDistanceSeries() {
    Chart1LineSeries1->Clear();
    Chart1LineSeries1->Add(50, 0);
    Chart1LineSeries1->Add(0, 0);
}
