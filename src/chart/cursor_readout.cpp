#include "cursor_readout.h"

#include "figure_text.h"

#include <QStringBuilder>

#include <algorithm>

namespace {

// Between the pointer and the readout, so that the readout does not hide the sample it names.
constexpr int pointerClearance = 14;

} // namespace

CursorReadout::CursorReadout(QWidget *chart) : QLabel(chart) {
    setObjectName(QStringLiteral("CursorReadout"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::ToolTipBase);
    setForegroundRole(QPalette::ToolTipText);
    setFrameShape(QFrame::Box);
    setMargin(3);
    // The pointer stays the chart's: moving over the readout must not take it away.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

QString CursorReadout::textOf(const SampleBlock &block, qint32 sample) {
    const qint32 deviceMs = block.times(sample, 1)[0];
    return QStringLiteral("sample ") % groupedNumber(sample) % QStringLiteral("\ndevice time ") %
           elapsedText(deviceMs / 1000.0, TimeFormat::Hours, 3) % QStringLiteral("\ndistance ") %
           QString::number(block.distances(sample, 1)[0]);
}

void CursorReadout::showSample(const SampleBlock &block, qint32 sample, QPoint pointer) {
    const QString text = textOf(block, sample);
    if (text != this->text()) {
        setText(text);
        adjustSize();
    }
    const QWidget *chart = parentWidget();
    // Below and right of the pointer, or on the other side of it where the chart ends.
    int x = pointer.x() + pointerClearance;
    if (x + width() > chart->width())
        x = pointer.x() - pointerClearance - width();
    int y = pointer.y() + pointerClearance;
    if (y + height() > chart->height())
        y = pointer.y() - pointerClearance - height();
    move(std::max(0, x), std::max(0, y));
    show();
    raise();
}
