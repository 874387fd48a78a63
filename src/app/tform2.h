#pragma once

#include "chart_series.h"
#include "ui_tform2.h"

#include <QWidget>

// The chart window: the distance of every accepted sample against the sample number.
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

signals:
    // A file was dropped onto the window, for the main window to open.
    void fileDropped(const QString &path);

protected:
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void FormCreate();
    void FormClose();
    void FormResize();
    void Chart1LineSeries1CustomDrawPointer(const LineSeries *series, QPainter *painter, qsizetype index, QPoint pixel);
    void Chart1LineSeries2CustomDrawPointer(const LineSeries *series, QPainter *painter, qsizetype index, QPoint pixel);

    void seedDistanceSeries();
};

extern TForm2 *Form2;
