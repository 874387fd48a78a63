#pragma once

#include "chart_series.h"
#include "range_statistics.h"
#include "range_text.h"
#include "recording_view.h"
#include "ui_tform2.h"

#include <QTimer>
#include <QWidget>

#include <optional>

class QAction;
class QLabel;

// The chart window: the distance of every accepted sample against the sample number or the device time; over the
// chart, a line that tells how complete the recording is, the statistics of the samples in view or between the
// cursors, and the cursors' samples. The view can be held while the recording goes on, and the samples between the
// cursors saved as a file of their own.
class TForm2 : public QWidget, private Ui::TForm2 {
    Q_OBJECT
public:
    explicit TForm2(QWidget *parent = nullptr);

    // Shows every point, however the user zoomed or panned.
    void showFullRange();

    // The chart's series; only the distance series, Chart1LineSeries1, ever holds points.
    LineSeries *Chart1LineSeries1;
    LineSeries *Chart1LineSeries2;
    BarSeries *Chart1BarSeries1;

    // Shows the recording as it is now: its new samples join the distance series, unless the view is held; a new
    // recording replaces the points of the last, without cursors, in full view; the lines over the chart follow at
    // most a few times a second.
    void showRecording(const RecordingView &view);

signals:
    // A file was dropped onto the window, for the main window to open.
    void fileDropped(const QString &path);
    // "Save range": these samples of a recording are to be saved as a file of their own, with the recording's start
    // line.
    void rangeSaveAsked(const SampleSnapshot &range, const ClockTime &start);

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // What the statistics line and the cursor line tell, as it is now.
    struct ShownFigures {
        RangeKind kind = RangeKind::InView;
        std::optional<RangeStatistics> statistics;
        std::optional<MarkedSample> a;
        std::optional<MarkedSample> b;
    };

    void FormCreate();
    void FormClose();
    void FormResize();
    void Chart1LineSeries1CustomDrawPointer(const LineSeries *series, QPainter *painter, qsizetype index, QPoint pixel);
    void Chart1LineSeries2CustomDrawPointer(const LineSeries *series, QPainter *painter, qsizetype index, QPoint pixel);
    void HoldViewClick(bool held);
    void SaveRangeClick();
    void CopyFiguresClick();

    void seedDistanceSeries();
    // Appends the samples after those shown, up to sample `last` of the view's recording, marking the gaps.
    void appendSamples(const RecordingView &view, qint32 last);
    void refreshIntegrityLine();
    void refreshRangeLines();
    void refreshHeldMark();
    ShownFigures shownFigures() const;
    // The sample a cursor names; none without the cursor.
    std::optional<ChartSeries::StoredSample> cursorSample(ChartWidget::CursorName name) const;

    QLabel *m_integrityLine;
    QLabel *m_statisticsLine;
    QLabel *m_cursorLine;
    QLabel *m_heldMark;
    QAction *m_holdView;
    QAction *m_saveRange;
    QAction *m_copyFigures;
    IntegrityFigures m_figures;
    QTimer m_integrityRefresh;
    // The recording on the series, and how much of it: the samples shown and the gaps marked.
    quint64 m_shownRecording = 0;
    qint32 m_shownSamples = 0;
    std::size_t m_shownGaps = 0;
    // The recording as last shown, held or not.
    RecordingView m_latest;
    bool m_held = false;
};

extern TForm2 *Form2;
