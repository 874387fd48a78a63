#pragma once

#include "chart_series.h"
#include "recording_integrity.h"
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

    // The recording whose figures the integrity line shows, which must outlive the window; called whenever they may
    // have changed. The line follows at most a few times a second.
    void showIntegrity(const RecordingIntegrity &integrity);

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
    void refreshIntegrityLine();

    QLabel *m_integrityLine;
    const RecordingIntegrity *m_integrity = nullptr;
    QTimer m_integrityRefresh;
};

extern TForm2 *Form2;
