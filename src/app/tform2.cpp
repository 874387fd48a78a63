#include "tform2.h"

#include "dropped_file.h"
#include "handler_guard.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QTimer>

#include <algorithm>

TForm2 *Form2 = nullptr;

namespace {

// The empty strip the window keeps left of the chart.
constexpr int chartLeftGap = 50;

} // namespace

TForm2::TForm2(QWidget *parent) : QWidget(parent) {
    setupUi(this);
    setAcceptDrops(true);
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

    FormCreate();
}

void TForm2::showFullRange() {
    Chart1->resetZoom();
}

void TForm2::dragEnterEvent(QDragEnterEvent *event) {
    if (!droppedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TForm2::dropEvent(QDropEvent *event) {
    const QString path = droppedFile(event->mimeData());
    if (path.isEmpty())
        return;
    event->acceptProposedAction();
    // Not inside the drop: the opening asks questions, which would hold the dragging program's drop meanwhile.
    QTimer::singleShot(0, this, [this, path] { emit fileDropped(path); });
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
