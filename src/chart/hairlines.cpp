#include "hairlines.h"

#include <QColor>
#include <QLine>
#include <QPainter>
#include <QPen>
#include <QTransform>

#include <vector>

void drawHairlines(QPainter &painter, std::span<const QRect> pixels, const QColor &color) {
    painter.save();
    if (painter.deviceTransform().type() <= QTransform::TxTranslate) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawRects(pixels.data(), int(pixels.size()));
    } else {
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
        painter.setPen(QPen(color, 0));
        painter.drawLines(lines.data(), int(lines.size()));
        painter.drawPoints(points.data(), int(points.size()));
    }
    painter.restore();
}
