#include "hairlines.h"

#include <QColor>
#include <QLine>
#include <QPainter>
#include <QPen>
#include <QTransform>

#include <vector>

void drawHairlines(QPainter &painter, std::span<const QRect> pixels, const QColor &color) {
    // The pen and brush are put back by hand: a save and restore of the whole painter costs more than the fill of a
    // short line.
    if (painter.deviceTransform().type() <= QTransform::TxTranslate) {
        const QPen pen = painter.pen();
        const QBrush brush = painter.brush();
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawRects(pixels.data(), int(pixels.size()));
        painter.setPen(pen);
        painter.setBrush(brush);
        return;
    }
    std::vector<QLine> lines;
    std::vector<QPoint> points;
    for (const QRect &line : pixels) {
        if (line.width() == 1 && line.height() == 1)
            points.push_back(line.topLeft());
        else if (line.width() == 1)
            lines.emplace_back(line.left(), line.top(), line.left(), line.bottom());
        else
            lines.emplace_back(line.left(), line.top(), line.right(), line.top());
    }
    painter.save();
    painter.setPen(QPen(color, 0));
    painter.drawLines(lines.data(), int(lines.size()));
    painter.drawPoints(points.data(), int(points.size()));
    painter.restore();
}
