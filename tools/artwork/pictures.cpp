/*
 * Paints the artwork in code: the main window's background, four help pictures shaped like desktop
 * windows, and the application icon at a requested pixel size. Each picture function fills its own
 * image, draws from back to front with one painter and returns the converted result. The helpers
 * share that painter, and many leave their pen, brush or font set on it, so the order of calls
 * decides both what covers what and which style the next step starts with. Text positions are
 * measured from the fonts, so fontsAvailable must hold before a picture is drawn.
 */
#include "pictures.h"

#include <QFontDatabase>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <functional>
#include <numbers>

namespace {

// 96 dots per inch, the density the windows are laid out in.
constexpr int dotsPerMeter = 3780;

// The ground has to be an opaque colour for pictures that end in opaque(), which drops the alpha
// channel. The density is only recorded in the image: fonts here are sized in pixels, so it does
// not move anything in the layout.
QImage canvas(int width, int height, const QColor &ground) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    // A new QImage has uninitialised pixels, so without this fill the parts no later step paints
    // would hold garbage.
    image.fill(ground);
    return image;
}

// Plain RGB keeps the opaque pictures' files small.
QImage opaque(const QImage &image) {
    return image.convertToFormat(QImage::Format_RGB32);
}

// Sizes are in pixels, not points, so text keeps its place in layouts given in pixels whatever the
// screen density. When the family is not installed Qt silently takes another one, whose widths
// would shift the text; fontsAvailable guards against that.
QFont font(int pixelSize, QFont::Weight weight = QFont::Normal) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    return f;
}

QFont monoFont(int pixelSize) {
    QFont f(QStringLiteral("DejaVu Sans Mono"));
    f.setPixelSize(pixelSize);
    return f;
}

// Round caps reach half the pen width beyond each end of a line. Where an outline has to stay
// inside exact pixels, the code below builds a plain QPen or insets the rectangle instead.
QPen pen(const QColor &colour, qreal width, Qt::PenStyle style = Qt::SolidLine) {
    return QPen(colour, width, style, Qt::RoundCap, Qt::RoundJoin);
}

// Draws text with its baseline's left end at (x, y) and returns the x after it.
qreal textAt(QPainter &p, qreal x, qreal y, const QString &text) {
    // Both the drawing and the measuring use the painter's current font, so the font must be set
    // before the call. The returned x lets a caller chain pieces of text or end a line exactly
    // below them.
    p.drawText(QPointF(x, y), text);
    return x + p.fontMetrics().horizontalAdvance(text);
}

// The baseline that centres a line of the current font vertically in a band.
qreal centredBaseline(const QPainter &p, qreal top, qreal height) {
    // Uses the font set on the painter at the time of the call. With a band of 22 from top 31 and
    // a font of ascent 14 and descent 4, the line is 18 high, so the baseline is 31 + 2 + 14 = 47.
    const QFontMetrics m = p.fontMetrics();
    return top + (height - m.height()) / 2 + m.ascent();
}

// A ring drawn quickly by hand with a marker: a wobbling, slightly tilted ellipse whose end overshoots its start.
void handRing(QPainter &p, const QPointF &centre, qreal rx, qreal ry, qreal seed) {
    constexpr int steps = 120;
    QPainterPath path;
    // The angle runs through a full turn plus 0.5 radian, about 29 degrees, which makes the
    // overlap. The two sine terms repeat after a full turn, so they alone would lay the end
    // exactly on the start; the drift, growing from 0.97 to 1.03, puts the end about 6 percent
    // further out. The seed only shifts the phases of the wobble, so rings with different seeds
    // differ in shape, yet each comes out the same on every run.
    for (int i = 0; i <= steps; ++i) {
        const qreal t = qreal(i) / steps;
        const qreal angle = 2.7 + t * (2 * std::numbers::pi + 0.5);
        const qreal wobble = 1 + 0.04 * std::sin(3 * angle + seed) + 0.025 * std::sin(7 * angle + 2 * seed);
        const qreal drift = 0.97 + 0.06 * t;
        const QPointF point(rx * wobble * drift * std::cos(angle), ry * wobble * drift * std::sin(angle));
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    // The path is built around the origin, so translating before rotating tilts the ring about its
    // own centre. Saving and restoring keeps the shift, the tilt, the yellow pen and the empty
    // brush from reaching later drawing.
    p.save();
    p.translate(centre);
    p.rotate(-2);
    p.setPen(pen(QColor(255, 221, 0), 3.5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.restore();
}

// Draws two strokes back from the tip with the painter's current pen. The angle is the direction
// the arrow points in, with y growing downwards: 0 is right, -90 up, 180 left. Each stroke leans
// 0.45 radian, about 26 degrees, from the shaft: a tip at (100, 50) with angle 0 and length 22
// gives strokes ending near (80.2, 59.6) and (80.2, 40.4).
void arrowHead(QPainter &p, const QPointF &tip, qreal angleDegrees, qreal length) {
    const qreal a = qDegreesToRadians(angleDegrees);
    for (const qreal side : {-0.45, 0.45}) {
        p.drawLine(tip, tip - QPointF(length * std::cos(a + side), length * std::sin(a + side)));
    }
}

// --- background --------------------------------------------------------------------------------------------------

const QColor groundColour(43, 46, 51);
const QColor lineColour(222, 229, 236);
const QColor dimColour(150, 162, 174);
const QColor beamColour(132, 190, 236);

// A faint line every 40 pixels, with every fifth one stronger: x = 200 gets alpha 34, x = 240 gets
// 16. The half pixel puts a line of width 1 on the centre of a pixel column or row; on whole
// coordinates antialiasing would smear it over two.
void backgroundGrid(QPainter &p, const QSize &size) {
    for (int x = 0; x < size.width(); x += 40) {
        p.setPen(QPen(QColor(200, 212, 224, x % 200 == 0 ? 34 : 16), 1));
        p.drawLine(QPointF(x + 0.5, 0), QPointF(x + 0.5, size.height()));
    }
    for (int y = 0; y < size.height(); y += 40) {
        p.setPen(QPen(QColor(200, 212, 224, y % 200 == 0 ? 34 : 16), 1));
        p.drawLine(QPointF(0, y + 0.5), QPointF(size.width(), y + 0.5));
    }
}

// The main window's controls sit on this picture: the readout fields and their black labels on a light panel at
// the left, the buttons along the top. The drawing fills the space they leave.
void backgroundPanel(QPainter &p) {
    // The panel ends at x = 640, 20 pixels before the sensor's body. The light brush set here
    // stays on the painter, which is why backgroundSensor clears it.
    p.setPen(pen(lineColour, 2));
    p.setBrush(QColor(206, 212, 218));
    p.drawRoundedRect(QRectF(40, 150, 600, 242), 14, 14);
}

// The main window shows the picture's top left 1221 x 465 pixels at its designed size: the title, the sensor and
// the ruler with its numbers lie inside them, and the beam and the ruler run on beyond the window's edge.
constexpr qreal beamY = 318;
// The right end of the sensor's nozzle, drawn from x = 800 with a width of 14. Beam, pulses,
// dimension line and ruler zero start here, so the nozzle and this value must move together.
constexpr qreal beamStart = 814;
// The face of the target plate. Together with beamStart it fixes the ruler's scale, because the
// 1196 pixels between them stand for 108.4 centimetres.
constexpr qreal target = 2010;

void backgroundSensor(QPainter &p) {
    p.setPen(pen(lineColour, 3));
    // Drops the light fill left by backgroundPanel, which would otherwise fill the body, lens and
    // cable. The empty brush then stays in force until backgroundPlot fills its sample marks, and
    // the curve there depends on it.
    p.setBrush(Qt::NoBrush);
    // Body with cooling ribs and a lens, a mounting foot, and the cable running down to the computer.
    p.drawRoundedRect(QRectF(660, beamY - 44, 140, 88), 12, 12);
    // Five ribs, at x = 678, 693, 708, 723 and 738, which leaves room for the lens, whose outer
    // circle begins at 752.
    for (int x = 678; x <= 738; x += 15)
        p.drawLine(QPointF(x, beamY - 32), QPointF(x, beamY + 32));
    p.drawEllipse(QPointF(772, beamY), 20, 20);
    p.drawEllipse(QPointF(772, beamY), 9, 9);
    p.drawRect(QRectF(800, beamY - 16, 14, 32));
    p.drawLine(QPointF(740, beamY + 44), QPointF(735, beamY + 62));
    p.drawLine(QPointF(790, beamY + 44), QPointF(795, beamY + 62));
    p.drawLine(QPointF(720, beamY + 62), QPointF(810, beamY + 62));
    // The control points lie straight below the start and straight above the end, so the cable
    // leaves the body and enters the plug vertically. It ends at x = 700, the middle of the plug
    // drawn below it.
    QPainterPath cable(QPointF(682, beamY + 44));
    cable.cubicTo(QPointF(682, beamY + 80), QPointF(700, beamY + 80), QPointF(700, beamY + 106));
    p.drawPath(cable);
    p.drawRect(QRectF(688, beamY + 106, 24, 14));
}

void backgroundBeam(QPainter &p) {
    p.setPen(pen(beamColour, 3));
    // Line and arrow head stop 6 pixels before the plate, so the round caps do not run into its
    // stroke.
    p.drawLine(QPointF(beamStart, beamY), QPointF(target - 6, beamY));
    arrowHead(p, QPointF(target - 6, beamY), 0, 22);
    p.setPen(pen(beamColour, 1.5, Qt::DashLine));
    // The dashed edges of the beam open from 14 pixels either side of its axis at the nozzle to 60
    // at the target.
    p.drawLine(QPointF(beamStart, beamY - 14), QPointF(target, beamY - 60));
    p.drawLine(QPointF(beamStart, beamY + 14), QPointF(target, beamY + 60));
    // Outgoing pulses near the sensor, their echo coming back from the target.
    p.setPen(pen(beamColour, 2));
    // Qt takes arc angles in sixteenths of a degree, counter-clockwise from the right, hence the
    // factor 16. Starting at -30 and spanning 60 degrees centres the arc on the beam's direction.
    // The radii are 40, 66, 92 and 118.
    for (int i = 0; i < 4; ++i) {
        const qreal r = 40 + 26 * i;
        p.drawArc(QRectF(beamStart - r, beamY - r, 2 * r, 2 * r), -30 * 16, 60 * 16);
    }
    p.setPen(pen(dimColour, 2));
    // The echo uses the same radii around the target, without the largest. Its arcs run from 150
    // to 210 degrees, so they bulge to the left, back towards the sensor.
    for (int i = 0; i < 3; ++i) {
        const qreal r = 40 + 26 * i;
        p.drawArc(QRectF(target - r, beamY - r, 2 * r, 2 * r), 150 * 16, 60 * 16);
    }
    // The target plate, hatched on its back.
    p.setPen(pen(lineColour, 3));
    p.drawLine(QPointF(target, beamY - 124), QPointF(target, beamY + 124));
    p.setPen(pen(dimColour, 1.5));
    for (qreal hy = beamY - 124; hy < beamY + 124; hy += 16)
        p.drawLine(QPointF(target, hy + 16), QPointF(target + 18, hy));
    // The dimension line with the measured distance.
    const qreal dimensionY = beamY + 58;
    // The thin vertical lines carry the two ends of the distance down past the dimension line,
    // whose arrow heads touch them from inside.
    p.setPen(pen(lineColour, 1.5));
    p.drawLine(QPointF(beamStart, beamY + 24), QPointF(beamStart, dimensionY + 16));
    p.drawLine(QPointF(target, beamY + 70), QPointF(target, dimensionY + 16));
    p.drawLine(QPointF(beamStart, dimensionY), QPointF(target, dimensionY));
    arrowHead(p, QPointF(beamStart, dimensionY), 180, 16);
    arrowHead(p, QPointF(target, dimensionY), 0, 16);
    // The measure interrupts the dashed edge of the beam that runs behind it, as on a drawing.
    p.setFont(font(26));
    const QString measure = QStringLiteral("d = 1084 mm");
    const QRectF measureBox(beamStart, dimensionY - 34, target - beamStart, 30);
    // Asks where the centred text will fall, without drawing it, so only that stretch is cleared.
    // The font must already be set, and the dashed edge must already be drawn, or it would run
    // through the letters after all.
    const QRectF measureText = p.boundingRect(measureBox, Qt::AlignCenter, measure);
    p.fillRect(measureText.adjusted(-10, 0, 10, 0), groundColour);
    p.setPen(lineColour);
    p.drawText(measureBox, Qt::AlignCenter, measure);
    // A device frame on its way to the computer.
    p.setFont(monoFont(22));
    p.setPen(dimColour);
    // The figure 1084 appears here, in the measure above and as 108.4 in the ruler's scale; a
    // change to one needs the others to follow.
    p.drawText(QPointF(950, beamY - 34), QStringLiteral("YY1084T00374512E"));
}

// A scale in centimetres under the beam: the target stands at 108.4.
void backgroundRuler(QPainter &p) {
    // One pixel below the ends of the dimension's vertical lines at beamY + 74. The long ticks
    // reach y = 423 and the numbers stand on y = 435, inside the 465 pixels the main window shows.
    const qreal top = beamY + 75;
    p.setPen(pen(lineColour, 2));
    p.drawLine(QPointF(beamStart, top), QPointF(2330, top));
    p.setFont(font(16));
    // 1196 pixels for 108.4 centimetres give about 11.03 pixels each, so tick 108 falls at about x
    // = 2005.6, just before the plate at 2010.
    const qreal centimetre = (target - beamStart) / 108.4;
    // Each x is computed from i instead of being added up, so rounding errors do not grow along
    // the scale. The last tick that fits before 2330 is 137 and the last number is 130.
    for (int i = 0; beamStart + centimetre * i <= 2330; ++i) {
        const qreal x = beamStart + centimetre * i;
        // Tens get the longest tick and a number, the fives between them a middle one, the rest a
        // short one.
        const qreal tick = i % 10 == 0 ? 30 : (i % 5 == 0 ? 20 : 11);
        p.setPen(pen(i % 10 == 0 ? lineColour : dimColour, i % 10 == 0 ? 2 : 1.2));
        p.drawLine(QPointF(x, top), QPointF(x, top + tick));
        if (i % 10 == 0) {
            p.setPen(lineColour);
            p.drawText(QPointF(x + 5, top + 42), QString::number(i));
        }
    }
}

void backgroundTitle(QPainter &p) {
    p.setPen(lineColour);
    p.setFont(font(56, QFont::Light));
    p.drawText(QPointF(660, 190), QStringLiteral("Distance logger"));
    p.setPen(dimColour);
    p.setFont(font(18));
    // The returned end of the tagline sets the length of the rule below it, so the rule follows
    // when the text or font changes.
    const qreal taglineEnd = textAt(
        p, 663, 224, QStringLiteral("serial distance sensor  \u00b7  live readout  \u00b7  chart  \u00b7  export"));
    p.setPen(pen(dimColour, 1.5));
    p.drawLine(QPointF(663, 242), QPointF(taglineEnd, 242));
}

// A recorded series, as the chart window would plot it; seen when the main window is enlarged.
void backgroundPlot(QPainter &p) {
    // The plot starts at y = 640, below the 465 pixels shown at the designed window size.
    const QRectF area(120, 640, 2180, 520);
    p.setPen(pen(lineColour, 2));
    p.drawLine(area.bottomLeft(), area.topLeft());
    p.drawLine(area.bottomLeft(), area.bottomRight());
    arrowHead(p, area.topLeft(), -90, 16);
    arrowHead(p, area.bottomRight(), 0, 16);
    p.setFont(font(22));
    p.setPen(dimColour);
    p.drawText(QPointF(area.left() + 16, area.top() + 8), QStringLiteral("distance"));
    p.drawText(QPointF(area.right() - 90, area.bottom() + 36), QStringLiteral("sample"));

    QPainterPath series;
    QList<QPointF> samples;
    for (int i = 0; i <= 120; ++i) {
        const qreal x = area.left() + 20 + i * (area.width() - 60) / 120;
        const qreal t = i / 120.0;
        // The sine terms add up to at most 0.42 either way, so the value stays between 0.08 and
        // 0.92 and the curve inside the axes. For i = 0 it is 0.5 + 0.28 * sin(0.4), about 0.609,
        // which gives y = 1130 - 0.609 * 440, about 862.
        const qreal value = 0.5 + 0.28 * std::sin(5.1 * t + 0.4) + 0.1 * std::sin(17.0 * t) + 0.04 * std::sin(53.0 * t);
        const QPointF point(x, area.bottom() - 30 - value * (area.height() - 80));
        samples.append(point);
        if (i == 0)
            series.moveTo(point);
        else
            series.lineTo(point);
    }
    p.setPen(pen(beamColour, 2.5));
    // drawPath also fills with the current brush, so this draws a bare curve only because the
    // empty brush from backgroundSensor is still set. A brush set in between would fill the area
    // under the curve.
    p.drawPath(series);
    // Filling the marks with the ground colour hides the curve inside them, so they have to be
    // drawn after it. Every fourth of the 121 samples gets one, which makes 31.
    p.setBrush(groundColour);
    p.setPen(pen(lineColour, 1.5));
    for (qsizetype i = 0; i < samples.size(); i += 4)
        p.drawEllipse(samples[i], 4.5, 4.5);
}

// --- Run dialog --------------------------------------------------------------------------------------------------

const QColor windowText(0, 0, 0);
const QColor accent(0, 120, 215);

// Leaves its black pen on the painter, so a caller that goes on drawing in another colour must set
// its own.
void closeGlyph(QPainter &p, const QPointF &centre) {
    p.setPen(pen(windowText, 1.4));
    p.drawLine(centre + QPointF(-8, -8), centre + QPointF(8, 8));
    p.drawLine(centre + QPointF(-8, 8), centre + QPointF(8, -8));
}

// The Run command's emblem: a small window with an arrow leaping out of it.
void runEmblem(QPainter &p, const QRectF &r) {
    // Everything except the pen widths and small insets is a share of the given rectangle, so one
    // function serves the title bar's 22 pixels and the dialog's 48. For the rectangle (30, 68,
    // 48, 48) the little window covers x 30 to 66 and y 80 to 116, and the arrow runs from (44.4,
    // 106.4) to (76, 70).
    p.setPen(pen(QColor(70, 70, 70), 2));
    p.setBrush(Qt::white);
    p.drawRect(r.adjusted(0, r.height() * 0.25, -r.width() * 0.25, 0));
    p.fillRect(QRectF(r.left() + 1, r.top() + r.height() * 0.25 + 1, r.width() * 0.75 - 2, r.height() * 0.14), accent);
    p.setPen(pen(accent, 3.5));
    const QPointF from(r.left() + r.width() * 0.3, r.bottom() - r.height() * 0.2);
    const QPointF to(r.right() - 2, r.top() + 2);
    p.drawLine(from, to);
    arrowHead(p, to, -45, r.width() * 0.32);
}

void dialogButton(QPainter &p, const QRectF &r, const QString &text, bool isDefault) {
    p.setPen(isDefault ? QPen(accent, 2) : QPen(QColor(173, 173, 173), 1));
    p.setBrush(QColor(225, 225, 225));
    // A pen paints half its width on each side of the outline, so the inset is 1 for the border of
    // width 2 and 0.5 for that of width 1. Both borders then lie wholly inside the rectangle on
    // full pixels: a left edge of 262 with the wide pen covers 262 to 264.
    p.drawRect(isDefault ? r.adjusted(1, 1, -1, -1) : r.adjusted(0.5, 0.5, -0.5, -0.5));
    p.setPen(windowText);
    p.drawText(r, Qt::AlignCenter, text);
}

// --- device manager ----------------------------------------------------------------------------------------------

enum class Glyph {
    Computer,
    Speaker,
    Battery,
    Bluetooth,
    Chip,
    Disk,
    Display,
    Keyboard,
    Mouse,
    Monitor,
    Network,
    Port,
    Printer,
    Shield,
    Usb
};

// Draws one symbol in a 16 x 16 box whose top left corner is the given point. The painter's state
// is saved first and restored at the end, so callers keep their pen, brush and font between rows.
void glyph(QPainter &p, const QPointF &at, Glyph kind) {
    const QRectF r(at, QSizeF(16, 16));
    const QColor ink(60, 60, 60);
    p.save();
    p.setPen(pen(ink, 1.2));
    p.setBrush(Qt::NoBrush);
    // There is no default branch: an enumerator added without a case of its own leaves the box
    // empty.
    switch (kind) {
    case Glyph::Computer:
    case Glyph::Monitor:
    case Glyph::Display:
        // The three screens share one shape; only the display adapter's is green.
        p.setBrush(kind == Glyph::Display ? QColor(96, 170, 96) : QColor(120, 180, 230));
        p.drawRect(QRectF(r.left() + 1, r.top() + 2, 14, 9));
        p.drawLine(QPointF(r.center().x(), r.top() + 11), QPointF(r.center().x(), r.bottom() - 2));
        p.drawLine(QPointF(r.left() + 4, r.bottom() - 1.5), QPointF(r.right() - 4, r.bottom() - 1.5));
        break;
    case Glyph::Speaker:
        p.setBrush(QColor(200, 200, 200));
        p.drawPolygon(QPolygonF{{r.left() + 2, r.top() + 6},
                                {r.left() + 6, r.top() + 6},
                                {r.left() + 11, r.top() + 2},
                                {r.left() + 11, r.bottom() - 2},
                                {r.left() + 6, r.bottom() - 6},
                                {r.left() + 2, r.bottom() - 6}});
        p.drawArc(QRectF(r.left() + 8, r.top() + 4, 7, 8), -60 * 16, 120 * 16);
        break;
    case Glyph::Battery:
        p.setBrush(QColor(110, 200, 110));
        p.drawRect(QRectF(r.left() + 1, r.top() + 4, 12, 8));
        p.fillRect(QRectF(r.left() + 13, r.top() + 6, 2, 4), ink);
        break;
    case Glyph::Bluetooth:
        p.setBrush(QColor(0, 102, 204));
        // The disc is drawn without an outline, then a white pen is set for the rune. The rune is
        // one open polyline that crosses itself, and drawPolyline does not fill, so the blue brush
        // does no harm.
        p.setPen(Qt::NoPen);
        p.drawEllipse(r.adjusted(1, 1, -1, -1));
        p.setPen(pen(Qt::white, 1.3));
        p.drawPolyline(QPolygonF{{r.left() + 5, r.top() + 5.5},
                                 {r.left() + 11, r.top() + 10.5},
                                 {r.left() + 8, r.top() + 13},
                                 {r.left() + 8, r.top() + 3},
                                 {r.left() + 11, r.top() + 5.5},
                                 {r.left() + 5, r.top() + 10.5}});
        break;
    case Glyph::Chip:
        p.setBrush(QColor(90, 90, 90));
        p.drawRect(QRectF(r.left() + 3.5, r.top() + 3.5, 9, 9));
        for (int i = 0; i < 3; ++i) {
            const qreal o = 5 + 3 * i;
            p.drawLine(QPointF(r.left() + o, r.top() + 1), QPointF(r.left() + o, r.top() + 3));
            p.drawLine(QPointF(r.left() + o, r.bottom() - 3), QPointF(r.left() + o, r.bottom() - 1));
        }
        break;
    case Glyph::Disk:
        p.setBrush(QColor(190, 190, 190));
        p.drawRoundedRect(QRectF(r.left() + 1, r.top() + 4, 14, 8), 2, 2);
        p.fillRect(QRectF(r.left() + 11, r.top() + 7, 2, 2), QColor(40, 180, 40));
        break;
    case Glyph::Keyboard:
        p.setBrush(QColor(220, 220, 220));
        p.drawRect(QRectF(r.left() + 0.5, r.top() + 5, 15, 7));
        for (int i = 0; i < 5; ++i)
            p.fillRect(QRectF(r.left() + 2.5 + 2.5 * i, r.top() + 7, 1.5, 1.5), ink);
        break;
    case Glyph::Mouse:
        p.setBrush(QColor(220, 220, 220));
        p.drawRoundedRect(QRectF(r.left() + 4, r.top() + 2, 8, 12), 4, 4);
        p.drawLine(QPointF(r.center().x(), r.top() + 2), QPointF(r.center().x(), r.top() + 7));
        break;
    case Glyph::Network:
        p.setBrush(QColor(120, 180, 230));
        p.drawRect(QRectF(r.left() + 1, r.top() + 1, 8, 6));
        p.drawRect(QRectF(r.left() + 7, r.top() + 9, 8, 6));
        p.drawLine(QPointF(r.left() + 5, r.top() + 7), QPointF(r.left() + 5, r.top() + 12));
        p.drawLine(QPointF(r.left() + 5, r.top() + 12), QPointF(r.left() + 7, r.top() + 12));
        break;
    case Glyph::Port:
        p.setBrush(QColor(215, 215, 215));
        p.drawPolygon(QPolygonF{{r.left() + 1, r.top() + 4},
                                {r.right() - 1, r.top() + 4},
                                {r.right() - 3, r.bottom() - 4},
                                {r.left() + 3, r.bottom() - 4}});
        for (int i = 0; i < 4; ++i)
            p.fillRect(QRectF(r.left() + 4 + 2.3 * i, r.top() + 7, 1.3, 1.3), ink);
        break;
    case Glyph::Printer:
        p.setBrush(QColor(230, 230, 230));
        p.drawRect(QRectF(r.left() + 4, r.top() + 1.5, 8, 5));
        p.drawRect(QRectF(r.left() + 1, r.top() + 6.5, 14, 6));
        break;
    case Glyph::Shield:
        p.setBrush(QColor(230, 180, 40));
        p.drawPolygon(QPolygonF{{r.center().x(), r.top() + 1},
                                {r.right() - 2, r.top() + 4},
                                {r.right() - 4, r.bottom() - 3},
                                {r.center().x(), r.bottom() - 1},
                                {r.left() + 4, r.bottom() - 3},
                                {r.left() + 2, r.top() + 4}});
        break;
    case Glyph::Usb:
        p.setPen(pen(ink, 1.4));
        p.drawLine(QPointF(r.center().x(), r.top() + 2), QPointF(r.center().x(), r.bottom() - 3));
        p.drawLine(QPointF(r.center().x(), r.top() + 10), QPointF(r.left() + 3, r.top() + 7));
        p.drawLine(QPointF(r.center().x(), r.top() + 8), QPointF(r.right() - 3, r.top() + 5));
        p.setBrush(ink);
        p.drawEllipse(QPointF(r.center().x(), r.bottom() - 2.5), 1.8, 1.8);
        break;
    }
    p.restore();
}

// The expander in front of a branch: a chevron pointing right (closed) or down (open).
void expander(QPainter &p, const QPointF &centre, bool open) {
    p.setPen(pen(QColor(80, 80, 80), 1.3));
    if (open)
        p.drawPolyline(QPolygonF{centre + QPointF(-4, -2), centre + QPointF(0, 2), centre + QPointF(4, -2)});
    else
        p.drawPolyline(QPolygonF{centre + QPointF(-2, -4), centre + QPointF(2, 0), centre + QPointF(-2, 4)});
}

// One row of the tree. The depth is 0 for the computer, 1 for a category and 2 for a device, and
// it sets both the indent and whether an expander is drawn. The text is read as Latin-1.
struct TreeRow {
    int depth;
    Glyph glyph;
    const char *text;
};

// Drawn from top to bottom in this order, so a device must follow its category.
// deviceManagerPicture picks rows by content: the text with "COM4" is highlighted and ringed, and
// the row with depth 1 and Glyph::Port is shown open and ringed, so each of these should match one
// row only.
constexpr TreeRow deviceTree[] = {
    {0, Glyph::Computer, "LAB-PC-07"},
    {1, Glyph::Speaker, "Audio inputs and outputs"},
    {1, Glyph::Battery, "Batteries"},
    {1, Glyph::Bluetooth, "Bluetooth"},
    {1, Glyph::Computer, "Computer"},
    {1, Glyph::Disk, "Disk drives"},
    {1, Glyph::Display, "Display adapters"},
    {1, Glyph::Chip, "Firmware"},
    {1, Glyph::Keyboard, "Human Interface Devices"},
    {1, Glyph::Disk, "IDE ATA/ATAPI controllers"},
    {1, Glyph::Keyboard, "Keyboards"},
    {1, Glyph::Mouse, "Mice and other pointing devices"},
    {1, Glyph::Monitor, "Monitors"},
    {1, Glyph::Network, "Network adapters"},
    {1, Glyph::Port, "Ports (COM & LPT)"},
    {2, Glyph::Port, "Silicon Labs CP210x USB to UART Bridge (COM4)"},
    {2, Glyph::Port, "Standard Serial over Bluetooth link (COM7)"},
    {2, Glyph::Port, "Standard Serial over Bluetooth link (COM8)"},
    {1, Glyph::Printer, "Print queues"},
    {1, Glyph::Chip, "Processors"},
    {1, Glyph::Shield, "Security devices"},
    {1, Glyph::Chip, "Software devices"},
    {1, Glyph::Speaker, "Sound, video and game controllers"},
    {1, Glyph::Disk, "Storage controllers"},
    {1, Glyph::Computer, "System devices"},
    {1, Glyph::Usb, "Universal Serial Bus controllers"},
};

void toolbarArrow(QPainter &p, const QPointF &centre, bool back, bool enabled) {
    p.setPen(Qt::NoPen);
    p.setBrush(enabled ? QColor(40, 140, 60) : QColor(180, 180, 180));
    p.drawEllipse(centre, 9, 9);
    p.setPen(pen(Qt::white, 2));
    const qreal d = back ? -1 : 1;
    p.drawLine(centre + QPointF(-5 * d, 0), centre + QPointF(5 * d, 0));
    p.drawPolyline(QPolygonF{centre + QPointF(-1 * d, -4), centre + QPointF(-5 * d, 0), centre + QPointF(-1 * d, 4)});
}

// Draws a band 32 pixels high starting at the given top. It leaves one pixel free on either side
// for the window's border, and it leaves a bold 13 pixel font on the painter.
void toolbar(QPainter &p, qreal top, qreal width) {
    p.fillRect(QRectF(1, top, width - 2, 32), QColor(245, 245, 245));
    p.setPen(QColor(217, 217, 217));
    p.drawLine(QPointF(1, top + 31.5), QPointF(width - 1, top + 31.5));
    toolbarArrow(p, QPointF(20, top + 16), true, false);
    toolbarArrow(p, QPointF(48, top + 16), false, false);
    p.setPen(QColor(200, 200, 200));
    p.drawLine(QPointF(66.5, top + 6), QPointF(66.5, top + 26));
    // Properties, help, scan for changes, update driver.
    p.setPen(pen(QColor(70, 70, 70), 1.2));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(78.5, top + 7.5, 14, 17));
    for (int i = 0; i < 3; ++i)
        p.drawLine(QPointF(81, top + 12 + 4 * i), QPointF(90, top + 12 + 4 * i));
    p.setBrush(accent);
    // Without an outline the blue square covers exactly its 17 x 17 pixels.
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(104, top + 7, 17, 17));
    p.setPen(Qt::white);
    p.setFont(font(13, QFont::Bold));
    p.drawText(QRectF(104, top + 7, 17, 17), Qt::AlignCenter, QStringLiteral("?"));
    glyph(p, QPointF(132, top + 8), Glyph::Monitor);
    p.setPen(pen(QColor(70, 70, 70), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(145, top + 19), 4, 4);
    p.drawLine(QPointF(148, top + 22), QPointF(152, top + 26));
    glyph(p, QPointF(162, top + 8), Glyph::Chip);
    p.setPen(pen(QColor(40, 140, 60), 2));
    p.drawLine(QPointF(176, top + 24), QPointF(176, top + 14));
    arrowHead(p, QPointF(176, top + 14), -90, 4);
}

// Each button takes a cell 46 pixels wide, counted from the right edge, and its symbol sits in the
// middle of the cell. For a width of 1170 the centres are at x = 1055, 1101 and 1147.
void captionButtons(QPainter &p, qreal width, qreal height) {
    p.setPen(pen(windowText, 1));
    p.setBrush(Qt::NoBrush);
    const QPointF minimise(width - 46 * 2.5, height / 2);
    p.drawLine(minimise + QPointF(-5, 0), minimise + QPointF(5, 0));
    const QPointF maximise(width - 46 * 1.5, height / 2);
    p.drawRect(QRectF(maximise - QPointF(5, 5), QSizeF(10, 10)));
    closeGlyph(p, QPointF(width - 46 * 0.5, height / 2));
}

// --- terminal ----------------------------------------------------------------------------------------------------

const QColor terminalGround(30, 30, 30);
const QColor terminalText(222, 222, 222);
const QColor promptUser(138, 226, 52);
const QColor promptPath(114, 159, 207);
const QColor symbolicLink(52, 226, 226);

// A piece of a terminal line in one style. The defaults let plain text be written as a single
// value in braces; a line with no spans is a blank line.
struct Span {
    QString text;
    QColor colour = terminalText;
    bool bold = false;
};
using TerminalLine = QList<Span>;

// Without a command the line ends in "$ ", so as the last line it puts the cursor where the next
// command would be typed.
TerminalLine prompt(const QString &command = {}) {
    return {{QStringLiteral("lab@lab-pc-07"), promptUser, true},
            {QStringLiteral(":")},
            {QStringLiteral("~"), promptPath, true},
            {QStringLiteral("$ ") + command}};
}

// A picture of a window of the desktop's terminal: a light header bar with its title and close button over the dark
// screen, on which `drawScreen` writes.
QImage terminalPicture(const QSize &size, const QString &title,
                       const std::function<void(QPainter &, const QRectF &screen)> &drawScreen) {
    QImage image = canvas(size.width(), size.height(), Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const qreal headerHeight = 38;
    p.fillRect(QRectF(0, 0, size.width(), headerHeight), QColor(235, 235, 235));
    p.setPen(QColor(205, 205, 205));
    p.drawLine(QPointF(0, headerHeight - 0.5), QPointF(size.width(), headerHeight - 0.5));
    p.setFont(font(15, QFont::Bold));
    p.setPen(QColor(46, 52, 54));
    p.drawText(QRectF(0, 0, size.width(), headerHeight), Qt::AlignCenter, title);
    closeGlyph(p, QPointF(size.width() - 22, headerHeight / 2));
    const QRectF screen(0, headerHeight, size.width(), size.height() - headerHeight);
    p.fillRect(screen, terminalGround);
    // The callback gets the live painter after the dark ground is filled and may leave any pen,
    // brush or font behind; the border below sets its own pen and brush and goes over whatever was
    // written.
    drawScreen(p, screen);
    p.setPen(QColor(112, 112, 112));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1));
    // Finishes the painting before the image is read and converted.
    p.end();
    return opaque(image);
}

// Text on a terminal's screen of fixed character cells: lines longer than the screen wrap at its last column, like a
// terminal wraps them. The last line gets the cursor. Returns the cell rectangle of every character, line by line,
// so that marks can be put on what was written.
QList<QList<QRectF>> writeOnTerminal(QPainter &p, const QRectF &screen, int pixelSize, qreal lineHeight,
                                     const QList<TerminalLine> &lines) {
    constexpr qreal padding = 20;
    QFont regular = monoFont(pixelSize);
    QFont bold = regular;
    bold.setBold(true);
    const QFontMetricsF metrics(regular);
    // The regular font's width is used for bold text as well, so both styles stay in the same
    // columns.
    const qreal cell = metrics.horizontalAdvance(QLatin1Char('M'));
    const qreal baseline = (lineHeight - metrics.height()) / 2 + metrics.ascent();
    // Only whole cells count. With cells 8 pixels wide, a screen of 634 would hold (634 - 40) / 8
    // = 74.25, so 74 columns.
    const int columns = int((screen.width() - 2 * padding) / cell);

    QList<QList<QRectF>> cells;
    int row = 0;
    int column = 0;
    // Captures row and column by reference, so each call gives the cell at the current writing
    // position.
    const auto cellAt = [&] {
        return QRectF(screen.left() + padding + column * cell, screen.top() + padding + row * lineHeight, cell,
                      lineHeight);
    };
    for (const TerminalLine &line : lines) {
        QList<QRectF> lineCells;
        column = 0;
        for (const Span &span : line) {
            p.setFont(span.bold ? bold : regular);
            p.setPen(span.colour);
            for (const QChar c : span.text) {
                // Tested before a character is written, not after. A line that fills the last
                // column exactly therefore causes no extra blank row; only the next character
                // moves down. The column runs on across the spans of a line, so a wrap can fall
                // inside any of them.
                if (column == columns) {
                    column = 0;
                    ++row;
                }
                const QRectF at = cellAt();
                // Characters are placed one by one on the grid, so kerning or fractional widths
                // cannot shift them. Every QChar takes one cell, which means a character outside
                // the Basic Multilingual Plane would be split in two.
                p.drawText(QPointF(at.left(), at.top() + baseline), QString(c));
                lineCells.append(at);
                ++column;
            }
        }
        // Appended for blank lines too, so an index into the result is the same as the index into
        // the lines given, however many rows a line wrapped over.
        cells.append(lineCells);
        // Compares addresses, not contents, so an earlier line equal to the last one still moves
        // the row down. After the last line the row stays, and the cursor lands right behind its
        // text.
        if (&line != &lines.constLast())
            ++row;
    }
    p.fillRect(cellAt(), terminalText);
    return cells;
}

// The union of a run of character cells.
QRectF cellSpan(const QList<QRectF> &cells, qsizetype from, qsizetype count) {
    // Starts as a null rectangle, which united() ignores, so the origin is not drawn into the
    // result. A count of 0 returns that null rectangle. The range must lie inside the list, and a
    // run that wraps gives one box around both rows.
    QRectF span;
    for (qsizetype i = from; i < from + count; ++i)
        span = span.united(cells.at(i));
    return span;
}

// --- application icon ------------------------------------------------------------------------------------------------

// The emblem is drawn in a 256-unit square. At small sizes strokes are kept at least this many pixels wide so the
// emblem stays legible, and edges are put on pixel boundaries so they stay sharp instead of fading into grey.
qreal strokeWidth(qreal at256, int size, qreal minimumPixels) {
    // Works in units of the 256 square, so the minimum is converted back from pixels. At size 16 a
    // stroke of 14 units would be 0.875 pixels; a minimum of 2 pixels raises it to 2 * 256 / 16 =
    // 32 units. At size 256 the 14 units stand.
    return std::max(at256, minimumPixels * 256.0 / size);
}

qreal snap(qreal at256, int size) {
    // Converts to pixels, rounds, and converts back. At size 16, 122 units are 7.625 pixels,
    // rounded to 8, which is 128 units; at size 256 whole numbers stay as they are.
    return std::round(at256 * size / 256.0) * 256.0 / size;
}

// Snaps the edges, not the width, so both sides fall on pixel boundaries while the width may
// change a little. At size 16 the icon's sensor, x 34 to 92 and y 84 to 160, becomes 32 to 96 and
// 80 to 160, that is 4 x 5 pixels. A shape at least one pixel wide cannot collapse to nothing.
QRectF snapped(const QRectF &at256, int size) {
    return QRectF(QPointF(snap(at256.left(), size), snap(at256.top(), size)),
                  QPointF(snap(at256.right(), size), snap(at256.bottom(), size)));
}

} // namespace

// Both families are needed, one for labels and one for terminal text. The font database needs a
// running QGuiApplication, so call this after creating it and before drawing.
bool fontsAvailable() {
    const QStringList families = QFontDatabase::families();
    return families.contains(QStringLiteral("DejaVu Sans")) && families.contains(QStringLiteral("DejaVu Sans Mono"));
}

QImage backgroundPicture() {
    QImage image = canvas(2435, 1277, groundColour);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The grid comes first so that everything else covers it. The panel and sensor must stay in
    // this order before the plot, because the sensor replaces the panel's fill with the empty
    // brush that the plot's curve relies on.
    backgroundGrid(p, image.size());
    backgroundPanel(p);
    backgroundTitle(p);
    backgroundSensor(p);
    backgroundBeam(p);
    backgroundRuler(p);
    backgroundPlot(p);
    p.end();
    return opaque(image);
}

QImage runDialogPicture() {
    const int width = 634;
    const int height = 319;
    QImage image = canvas(width, height, Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    const qreal titleHeight = 45;
    runEmblem(p, QRectF(14, 12, 22, 22));
    p.setFont(font(17));
    p.setPen(windowText);
    textAt(p, 48, centredBaseline(p, 0, titleHeight), QStringLiteral("Run"));
    closeGlyph(p, QPointF(width - 35, titleHeight / 2));

    runEmblem(p, QRectF(30, 68, 48, 48));
    // The emblem leaves a thick blue pen behind, so the text colour has to be set again.
    p.setPen(windowText);
    p.drawText(QRectF(106, 66, 500, 60), Qt::TextWordWrap,
               QStringLiteral("Type the name of a program, folder, document, or Internet resource, and Windows will "
                              "open it for you."));

    // "Open:" with its accelerator underlined, then the combo box holding the selected command.
    const QRectF field(106, 148, 504, 36);
    // One baseline serves both the label and the command in the field, so they line up.
    const qreal baseline = centredBaseline(p, field.top(), field.height());
    // The letter O is drawn on its own because the x returned after it is where its underline has
    // to end.
    const qreal afterO = textAt(p, 30, baseline, QStringLiteral("O"));
    textAt(p, afterO, baseline, QStringLiteral("pen:"));
    p.drawLine(QPointF(30, baseline + 3.5), QPointF(afterO, baseline + 3.5));
    p.setPen(QPen(accent, 1));
    p.setBrush(Qt::white);
    p.drawRect(field.adjusted(0.5, 0.5, -0.5, -0.5));
    const QString command = QStringLiteral("devmgmt.msc");
    const qreal textLeft = field.left() + 6;
    // The two extra pixels, with the start moved one to the left, give the selection a margin of
    // one pixel on either side of the text. It is filled before the white text is drawn, or it
    // would hide it.
    const qreal selectionWidth = p.fontMetrics().horizontalAdvance(command) + 2;
    p.fillRect(QRectF(textLeft - 1, field.top() + 6, selectionWidth, field.height() - 12), accent);
    p.setPen(Qt::white);
    textAt(p, textLeft, baseline, command);
    p.setPen(pen(windowText, 1.3));
    const QPointF chevron(field.right() - 18, field.center().y());
    p.drawPolyline(QPolygonF{chevron + QPointF(-5, -2.5), chevron + QPointF(0, 2.5), chevron + QPointF(5, -2.5)});

    const qreal stripTop = 250;
    p.fillRect(QRectF(0, stripTop, width, height - stripTop), QColor(240, 240, 240));
    p.setPen(QColor(223, 223, 223));
    p.drawLine(QPointF(0, stripTop + 0.5), QPointF(width, stripTop + 0.5));
    const qreal buttonTop = 268;
    dialogButton(p, QRectF(262, buttonTop, 112, 34), QStringLiteral("OK"), true);
    dialogButton(p, QRectF(384, buttonTop, 112, 34), QStringLiteral("Cancel"), false);
    dialogButton(p, QRectF(506, buttonTop, 112, 34), QStringLiteral("Browse..."), false);

    p.setPen(QColor(112, 112, 112));
    p.setBrush(Qt::NoBrush);
    // Drawn last because the grey strip spans the full width and would cover the lower part of the
    // border. The half pixel insets put the line on the outermost pixels.
    p.drawRect(QRectF(0.5, 0.5, width - 1, height - 1));
    p.end();
    return opaque(image);
}

QImage deviceManagerPicture() {
    const int width = 1170;
    const int height = 688;
    QImage image = canvas(width, height, Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    const qreal titleHeight = 31;
    glyph(p, QPointF(9, 8), Glyph::Computer);
    p.setFont(font(15));
    p.setPen(windowText);
    textAt(p, 34, centredBaseline(p, 0, titleHeight), QStringLiteral("Device Manager"));
    captionButtons(p, width, titleHeight);

    p.setFont(font(14));
    qreal x = 10;
    for (const QString &menu :
         {QStringLiteral("File"), QStringLiteral("Action"), QStringLiteral("View"), QStringLiteral("Help")}) {
        // Each menu title starts 18 pixels after the end of the one before it.
        x = textAt(p, x, centredBaseline(p, titleHeight, 22), menu) + 18;
    }
    toolbar(p, titleHeight + 22, width);

    const qreal statusTop = height - 24;
    p.fillRect(QRectF(1, statusTop, width - 2, 23), QColor(240, 240, 240));
    p.setPen(QColor(217, 217, 217));
    p.drawLine(QPointF(1, statusTop + 0.5), QPointF(width - 1, statusTop + 0.5));

    // The tree, with the serial ports' branch open and the bridge's entry selected.
    const qreal rowHeight = 22;
    // The rows start at 31 + 22 + 32 + 6 = 91. The 26 rows of 22 pixels end at 663, one pixel
    // above the status bar at 664, so another row needs a taller picture or lower rows.
    qreal y = titleHeight + 22 + 32 + 6;
    QRectF portsBranch;
    QRectF bridgePortName;
    // The toolbar left its small bold font on the painter; without this the rows would be drawn
    // and measured with it.
    p.setFont(font(15));
    for (const TreeRow &row : deviceTree) {
        const QString text = QString::fromLatin1(row.text);
        const qreal indent = 20.0 * row.depth;
        if (row.depth < 2)
            expander(p, QPointF(14 + indent, y + rowHeight / 2), row.depth == 0 || row.glyph == Glyph::Port);
        glyph(p, QPointF(26 + indent, y + 3), row.glyph);
        const qreal textLeft = 48 + indent;
        const qreal textWidth = p.fontMetrics().horizontalAdvance(text);
        // The highlight is drawn here, before the row's text, so that the text stays on top.
        const bool bridge = text.contains(QStringLiteral("COM4"));
        if (bridge) {
            p.setPen(QColor(153, 209, 255));
            p.setBrush(QColor(204, 232, 255));
            p.drawRect(QRectF(textLeft - 3.5, y + 0.5, textWidth + 7, rowHeight - 1));
            const QString name = QStringLiteral("COM4");
            // The width of the text in front of the name gives the name's left edge, so the ring
            // follows if the wording changes.
            const qreal nameLeft = textLeft + p.fontMetrics().horizontalAdvance(text.left(text.indexOf(name)));
            bridgePortName = QRectF(nameLeft, y, p.fontMetrics().horizontalAdvance(name), rowHeight);
        }
        if (row.depth == 1 && row.glyph == Glyph::Port)
            portsBranch = QRectF(26 + indent, y, textLeft + textWidth - (26 + indent), rowHeight);
        p.setPen(windowText);
        textAt(p, textLeft, centredBaseline(p, y, rowHeight), text);
        y += rowHeight;
    }
    // The rings wait until the rows are finished. At 16 pixels of vertical radius this one reaches
    // into the neighbouring rows, and the highlight of the row below would paint over its lower
    // edge.
    handRing(p, portsBranch.center(), portsBranch.width() / 2 + 18, 16, 0.7);
    handRing(p, bridgePortName.center(), bridgePortName.width() / 2 + 14, 15, 2.1);

    // Vertical scroll bar at the tree's right edge.
    const QRectF track(width - 18, titleHeight + 22 + 32, 17, statusTop - (titleHeight + 22 + 32));
    p.fillRect(track, QColor(240, 240, 240));
    p.fillRect(QRectF(track.left() + 4, track.top() + 20, 9, track.height() * 0.72), QColor(192, 192, 192));

    p.setPen(QColor(140, 140, 140));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(0.5, 0.5, width - 1, height - 1));
    p.end();
    return opaque(image);
}

QImage terminalByIdPicture() {
    return terminalPicture(QSize(634, 319), QStringLiteral("lab@lab-pc-07: ~"), [](QPainter &p, const QRectF &screen) {
        // For a symbolic link ls prints the length of the target as its size: "../../ttyUSB0" and
        // "../../ttyACM0" both have 13 characters. A target of another length needs another number
        // here.
        const QString link = QStringLiteral("lrwxrwxrwx 1 root root 13 May  6 09:41 ");
        // The link lines are longer than the screen is wide and are left for writeOnTerminal to
        // wrap. The closing empty prompt gives the cursor its place.
        writeOnTerminal(p, screen, 14, 18,
                        {prompt(QStringLiteral("ls -l /dev/serial/by-id")),
                         {{QStringLiteral("total 0")}},
                         {{link},
                          {QStringLiteral("usb-Arduino_LLC_Arduino_Leonardo-if00"), symbolicLink, true},
                          {QStringLiteral(" -> ../../ttyACM0")}},
                         {{link},
                          {QStringLiteral("usb-Silicon_Labs_CP2102_USB_to_UART_Bridge_Controller_0001-if00-port0"),
                           symbolicLink, true},
                          {QStringLiteral(" -> ../../ttyUSB0")}},
                         prompt(QStringLiteral("ls /dev/ttyUSB* /dev/ttyACM*")),
                         {{QStringLiteral("/dev/ttyACM0  /dev/ttyUSB0")}},
                         prompt()});
    });
}

QImage portListingPicture() {
    return terminalPicture(QSize(1170, 688), QStringLiteral("Terminal"), [](QPainter &p, const QRectF &screen) {
        const QString heading = QStringLiteral("By device (/dev/serial/by-id):");
        const QString bridge = QStringLiteral("      is /dev/ttyUSB0");
        const QList<TerminalLine> lines{
            {{QStringLiteral("Serial ports on this computer")}},
            {},
            {{heading}},
            {{QStringLiteral("  usb-Arduino_LLC_Arduino_Leonardo-if00")}},
            {{QStringLiteral("      is /dev/ttyACM0")}},
            {{QStringLiteral("  usb-Silicon_Labs_CP2102_USB_to_UART_Bridge_Controller_0001-if00-port0")}},
            {{bridge}},
            {},
            {{QStringLiteral("Port names:")}},
            {{QStringLiteral("  /dev/ttyUSB0")}},
            {{QStringLiteral("  /dev/ttyACM0")}},
            {},
            {{QStringLiteral("Enter the port name (for example /dev/ttyUSB0) in the port settings dialog.")}},
            {},
            prompt(),
        };
        // Wider margin at the left, where the ring around the heading passes.
        const QList<QList<QRectF>> cells = writeOnTerminal(p, screen.adjusted(14, 0, 0, 0), 13, 24, lines);

        // The list by device and the bridge's port name, ringed by hand.
        const QRectF byDevice = cellSpan(cells.at(2), 0, heading.size());
        handRing(p, byDevice.center(), byDevice.width() / 2 + 24, 13, 0.7);
        // The name starts at the first slash. In this text that is index 9, after six spaces, "is"
        // and a space, which leaves 21 - 9 = 12 cells for "/dev/ttyUSB0". This works because the
        // line is a single span with one cell per character.
        const qsizetype name = bridge.indexOf(QLatin1Char('/'));
        const QRectF portName = cellSpan(cells.at(6), name, bridge.size() - name);
        handRing(p, portName.center() + QPointF(2, 0), portName.width() / 2 + 8, 13, 2.1);
    });
}

// Draws the emblem afresh for each size instead of shrinking a large one, so small icons can drop
// details and thicken strokes. The size must be positive, as the helpers divide by it.
QImage applicationIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // From here on coordinates are units of the 256 square, including pen widths and the
    // gradient's ends.
    p.scale(size / 256.0, size / 256.0);

    // Tile: a rounded square in deep blue.
    QLinearGradient ground(0, 0, 0, 256);
    ground.setColorAt(0, QColor(52, 98, 150));
    ground.setColorAt(1, QColor(24, 48, 84));
    p.setPen(QPen(QColor(16, 32, 58), strokeWidth(4, size, 1)));
    p.setBrush(ground);
    p.drawRoundedRect(QRectF(8, 8, 240, 240), 46, 46);

    // Sensor on the left, the beam to a target plate on the right, a scale underneath.
    const QColor light(240, 244, 248);
    const QColor beam(255, 204, 64);
    p.setPen(Qt::NoPen);
    p.setBrush(light);
    p.drawRoundedRect(snapped(QRectF(34, 84, 58, 76), size), 12, 12);
    // Below 32 pixels the lens is left out: at size 24 its 26 units would be only about 2.4 pixels
    // across.
    if (size >= 32) {
        p.setBrush(QColor(24, 48, 84));
        p.drawEllipse(QPointF(74, 122), 13, 13);
    }
    // Hides the background's beamY of the same name. With the centre on a pixel boundary, a stroke
    // an even number of pixels wide has sharp edges: at size 16 it lies at 128 units and covers
    // 112 to 144, exactly two pixels.
    const qreal beamY = snap(122, size);
    // Flat caps end the beam exactly at its end points. It starts at the snapped right edge of the
    // sensor, so no gap opens between them, and it ends inside the arrow head, which begins at
    // 174.
    p.setPen(QPen(beam, strokeWidth(14, size, 2), Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(snap(92, size), beamY), QPointF(186, beamY));
    p.setPen(Qt::NoPen);
    p.setBrush(beam);
    p.drawPolygon(QPolygonF{{204, beamY}, {174, beamY - 22}, {174, beamY + 22}});
    p.setBrush(light);
    p.drawRoundedRect(snapped(QRectF(210, 58, 18, 128), size), 5, 5);

    const qreal rulerY = snap(206, size);
    p.setPen(QPen(light, strokeWidth(8, size, 2), Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(snap(38, size), rulerY), QPointF(snap(222, size), rulerY));
    // The marks use the ruler's own pen. At size 40 that is 12.8 units wide against a spacing of
    // 22.5, which still leaves about 1.5 pixels between them; at 32 it would be less than one.
    if (size >= 40) {
        for (int i = 0; i <= 8; ++i) {
            const qreal tx = 40 + 22.5 * i;
            // Marks 0, 4 and 8, at x = 40, 130 and 220, are the long ones, up to y = 180.
            p.drawLine(QPointF(tx, rulerY), QPointF(tx, i % 4 == 0 ? 180 : 192));
        }
    }
    p.end();
    // Keeps the alpha channel, unlike the other pictures, because the corners outside the tile are
    // transparent.
    return image.convertToFormat(QImage::Format_ARGB32);
}
