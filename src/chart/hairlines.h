#pragma once

#include <QRect>

#include <span>

class QColor;
class QPainter;

// Lines one device pixel wide along a row or a column, each given as the rectangle of pixels it covers (one pixel
// wide or one pixel high).
//
// Where a unit of the painter is one device pixel they are filled as rectangles: the same pixels as a stroked
// 1-pixel line, but the raster engine fills a rectangle row by row on the painting thread, while a stroked line tall
// enough hands its rows to other threads and waits for them, which costs a line of a few pixels far more than its
// pixels. On a scaled device (a high-density screen) a rectangle one unit wide would be wider than a line, so they
// are stroked there, as cosmetic lines from the first pixel to the last.
void drawHairlines(QPainter &painter, std::span<const QRect> pixels, const QColor &color);

inline void drawHairline(QPainter &painter, const QRect &pixels, const QColor &color) {
    drawHairlines(painter, {&pixels, 1}, color);
}
