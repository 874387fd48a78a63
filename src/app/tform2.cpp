#include "tform2.h"

#include "dropped_file.h"
#include "figure_text.h"
#include "handler_guard.h"
#include "integrity_line.h"

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QStringBuilder>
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
// Where the texts over the chart begin, from the chart's left edge.
constexpr int integrityIndent = 4;
// The lines over the chart, one under the other: the integrity line, the statistics and the cursors.
constexpr int linesOverChart = 3;
// Between the held mark and the plot's top right corner.
constexpr int heldMarkInset = 4;

// A line of text over the chart's top edge, which the chart keeps free of the plot for it. A label, so that screen
// readers read it.
QLabel *lineOverChart(QWidget *window, const QString &name) {
    auto *line = new QLabel(window);
    line->setObjectName(name);
    line->setIndent(integrityIndent);
    // Clicks and drags over it are the chart's.
    line->setAttribute(Qt::WA_TransparentForMouseEvents);
    line->raise();
    return line;
}

QAction *windowCommand(QWidget *window, const QString &name, const QString &text, const QKeySequence &shortcut) {
    auto *action = new QAction(text, window);
    action->setObjectName(name);
    action->setShortcut(shortcut);
    action->setShortcutContext(Qt::WindowShortcut);
    window->addAction(action);
    return action;
}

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

    // Over the chart's top edge: the window's own geometry stays as designed.
    m_integrityLine = lineOverChart(this, QStringLiteral("IntegrityLine"));
    m_integrityLine->setText(integrityLine(IntegrityFigures{}));
    m_statisticsLine = lineOverChart(this, QStringLiteral("StatisticsLine"));
    m_cursorLine = lineOverChart(this, QStringLiteral("CursorLine"));
    // In the plot's corner, opaque, so that its count changing costs no repaint of the plot beneath.
    m_heldMark = new QLabel(this);
    m_heldMark->setObjectName(QStringLiteral("HeldMark"));
    m_heldMark->setAutoFillBackground(true);
    QPalette held = m_heldMark->palette();
    held.setColor(QPalette::Window, QColor(255, 224, 130));
    held.setColor(QPalette::WindowText, Qt::black);
    m_heldMark->setPalette(held);
    m_heldMark->setFrameShape(QFrame::Box);
    m_heldMark->setMargin(2);
    m_heldMark->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_heldMark->hide();

    m_integrityRefresh.setSingleShot(true);
    m_integrityRefresh.setInterval(integrityRefreshMs);
    connect(&m_integrityRefresh, &QTimer::timeout, this, [this] { runGuarded([this] { refreshIntegrityLine(); }); });
    connect(Chart1, &ChartWidget::repaintingForNewData, this, [this] {
        if (m_integrityRefresh.isActive() && m_integrityRefresh.remainingTime() <= integrityWithChartMs) {
            m_integrityRefresh.stop();
            runGuarded([this] { refreshIntegrityLine(); });
        }
    });
    // What the user does to the cursors and the view is told at once, within the frame that shows it.
    connect(Chart1, &ChartWidget::cursorsChanged, this, [this] { runGuarded([this] { refreshRangeLines(); }); });
    connect(Chart1, &ChartWidget::viewChanged, this, [this] { runGuarded([this] { refreshRangeLines(); }); });

    m_holdView = windowCommand(this, QStringLiteral("HoldView"), QStringLiteral("&Hold view"), Qt::Key_H);
    m_holdView->setCheckable(true);
    m_saveRange = windowCommand(this, QStringLiteral("SaveRange"), QStringLiteral("&Save range..."),
                                QKeySequence(Qt::CTRL | Qt::Key_S));
    m_copyFigures = windowCommand(this, QStringLiteral("CopyFigures"), QStringLiteral("&Copy figures"),
                                  QKeySequence(QKeySequence::Copy));
    Chart1->contextMenu()->addSeparator();
    Chart1->contextMenu()->addActions({m_holdView, m_saveRange, m_copyFigures});
    connect(m_holdView, &QAction::toggled, this, [this](bool held) { runGuarded([&] { HoldViewClick(held); }); });
    connectGuarded(m_saveRange, &QAction::triggered, this, &TForm2::SaveRangeClick);
    connectGuarded(m_copyFigures, &QAction::triggered, this, &TForm2::CopyFiguresClick);

    FormCreate();
}

void TForm2::showFullRange() {
    Chart1->resetZoom();
}

void TForm2::showRecording(const RecordingView &view) {
    m_latest = view;
    if (view.number != m_shownRecording) {
        // A new recording is shown whole, from the start: a held view lets go without catching up on the last.
        m_held = false;
        m_holdView->setChecked(false);
        refreshHeldMark();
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
        Chart1->removeCursors();
        appendSamples(view, view.T1);
        showFullRange();
    } else {
        appendSamples(view, m_held ? m_shownSamples : view.T1);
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

// The statistics of a running recording, and the count of a held view, change with every sample: they follow at the
// integrity line's pace.
void TForm2::refreshIntegrityLine() {
    const QString text = integrityLine(m_figures);
    if (text != m_integrityLine->text())
        m_integrityLine->setText(text);
    refreshRangeLines();
    refreshHeldMark();
}

std::optional<ChartSeries::StoredSample> TForm2::cursorSample(ChartWidget::CursorName name) const {
    const std::optional<ChartWidget::StoredPoint> point = Chart1->placedCursor(name);
    if (!point)
        return std::nullopt;
    return point->series->storedSample(point->index);
}

// Between the cursors when both are placed, otherwise the stored samples in view.
TForm2::ShownFigures TForm2::shownFigures() const {
    ShownFigures figures;
    const std::optional<ChartSeries::StoredSample> a = cursorSample(ChartWidget::CursorName::A);
    const std::optional<ChartSeries::StoredSample> b = cursorSample(ChartWidget::CursorName::B);
    if (a)
        figures.a = MarkedSample::of(*a->block, a->sample);
    if (b)
        figures.b = MarkedSample::of(*b->block, b->sample);
    if (a && b && a->block == b->block) {
        figures.kind = RangeKind::BetweenCursors;
        figures.statistics = rangeStatistics(*a->block, std::min(a->sample, b->sample), std::max(a->sample, b->sample));
        return figures;
    }
    const ChartRange view = Chart1->viewRange();
    if (const auto within = Chart1LineSeries1->storedWithin(view.xMin, view.xMax, Chart1->xAxis())) {
        const ChartSeries::StoredSample first = *Chart1LineSeries1->storedSample(within->first);
        const ChartSeries::StoredSample last = *Chart1LineSeries1->storedSample(within->second);
        figures.statistics = rangeStatistics(*first.block, first.sample, last.sample);
    }
    return figures;
}

void TForm2::refreshRangeLines() {
    // A hidden window tells nothing; it catches up when it is shown.
    if (!isVisible())
        return;
    const ShownFigures figures = shownFigures();
    const QString statistics = statisticsLine(figures.kind, figures.statistics);
    if (statistics != m_statisticsLine->text())
        m_statisticsLine->setText(statistics);
    const QString cursors = cursorLine(figures.a, figures.b);
    if (cursors != m_cursorLine->text())
        m_cursorLine->setText(cursors);
    m_saveRange->setEnabled(figures.kind == RangeKind::BetweenCursors);
}

void TForm2::refreshHeldMark() {
    if (!m_held) {
        m_heldMark->hide();
        return;
    }
    const qint64 since = qint64(m_latest.T1) - m_shownSamples;
    const QString text = QStringLiteral("View held \u00b7 ") % groupedNumber(since) %
                         (since == 1 ? QStringLiteral(" sample") : QStringLiteral(" samples")) %
                         QStringLiteral(" arrived since \u00b7 H follows again");
    if (text != m_heldMark->text()) {
        m_heldMark->setText(text);
        m_heldMark->adjustSize();
    }
    const QRect plot = Chart1->transform().plotRect().translated(Chart1->pos());
    m_heldMark->move(plot.right() - heldMarkInset - m_heldMark->width(), plot.top() + heldMarkInset);
    m_heldMark->show();
    m_heldMark->raise();
}

// Held, the series takes no new samples: the chart shows what it showed, zoom and pan included, while the recording
// and its integrity line go on. Released, it catches up and follows the whole recording again.
void TForm2::HoldViewClick(bool held) {
    if (held == m_held)
        return;
    m_held = held;
    if (!held) {
        appendSamples(m_latest, m_latest.T1);
        showFullRange();
    }
    refreshHeldMark();
}

void TForm2::SaveRangeClick() {
    const std::optional<ChartSeries::StoredSample> a = cursorSample(ChartWidget::CursorName::A);
    const std::optional<ChartSeries::StoredSample> b = cursorSample(ChartWidget::CursorName::B);
    if (!a || !b || a->block != b->block || a->block != m_latest.block.get())
        return;
    const qint32 first = std::min(a->sample, b->sample);
    const qint32 last = std::max(a->sample, b->sample);
    emit rangeSaveAsked(SampleSnapshot{m_latest.block, last - first + 1, first}, m_latest.start);
}

void TForm2::CopyFiguresClick() {
    const ShownFigures figures = shownFigures();
    QGuiApplication::clipboard()->setText(rangeFigures(figures.kind, figures.statistics, figures.a, figures.b));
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

void TForm2::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    runGuarded([this] { refreshRangeLines(); });
}

void TForm2::FormCreate() {
    seedDistanceSeries();
}

void TForm2::FormClose() {
    m_holdView->setChecked(false);
    seedDistanceSeries();
}

// The chart is docked to the right edge, so it keeps the full height; only its width follows the window.
void TForm2::FormResize() {
    const int chartWidth = std::max(0, width() - chartLeftGap);
    Chart1->setGeometry(width() - chartWidth, 0, chartWidth, height());
    const int lineHeight = m_integrityLine->sizeHint().height();
    int top = 0;
    for (QLabel *line : {m_integrityLine, m_statisticsLine, m_cursorLine}) {
        line->setGeometry(Chart1->x(), top, chartWidth, lineHeight);
        top += lineHeight;
    }
    Chart1->setTopMargin(linesOverChart * lineHeight);
    refreshHeldMark();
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
