#pragma once

#include "chart_series.h"
#include "recording_view.h"
#include "ui_tform2.h"

#include <QTimer>
#include <QWidget>

class QLabel;

// The chart window: the distance of every accepted sample against the sample number or the device time, and a line
// over the chart that tells how complete the recording is.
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

    // Shows the recording as it is now: its new samples join the distance series, a new recording replaces the
    // points of the last, and the integrity line follows at most a few times a second.
    void showRecording(const RecordingView &view);

signals:
    // A file was dropped onto the window, for the main window to open.
    void fileDropped(const QString &path);

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void FormCreate();
    void FormClose();
    void FormResize();
    void Chart1LineSeries1CustomDrawPointer(const LineSeries *series, QPainter *painter, qsizetype index, QPoint pixel);
    void Chart1LineSeries2CustomDrawPointer(const LineSeries *series, QPainter *painter, qsizetype index, QPoint pixel);

    void seedDistanceSeries();
    // Appends the samples after those shown, up to sample `last` of the view's recording, marking the gaps.
    void appendSamples(const RecordingView &view, qint32 last);
    void refreshIntegrityLine();

    QLabel *m_integrityLine;
    IntegrityFigures m_figures;
    QTimer m_integrityRefresh;
    // The recording on the series, and how much of it: the samples shown and the gaps marked.
    quint64 m_shownRecording = 0;
    qint32 m_shownSamples = 0;
    std::size_t m_shownGaps = 0;
};

extern TForm2 *Form2;
