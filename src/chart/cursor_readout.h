#pragma once

#include "sample_block.h"

#include <QLabel>

// The readout of the sample nearest to the pointer over a chart: its number, the device time it carries
// (h:mm:ss.mmm) and its distance, in a small label beside the pointer that stays inside the chart.
class CursorReadout : public QLabel {
    Q_OBJECT
public:
    explicit CursorReadout(QWidget *chart);

    // Shows the readout of sample `sample` of `block`, which must be published, beside `pointer`.
    void showSample(const SampleBlock &block, qint32 sample, QPoint pointer);

    static QString textOf(const SampleBlock &block, qint32 sample);
};
