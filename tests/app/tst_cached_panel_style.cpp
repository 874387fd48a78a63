// An edit field's panel copied from what was painted before looks exactly as the style paints it, in every state and
// colour the field takes in turn, on the picture beneath it, and at any scale.
#include "cached_panel_style.h"

#include <QApplication>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionFrame>
#include <QTest>

#include <algorithm>
#include <cstdlib>

class CachedPanelStyleTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void paintsAsTheStyleDoes();
};

void CachedPanelStyleTest::initTestCase() {
    // The style whose panels are kept; other styles paint theirs directly.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}

namespace {

struct Look {
    const char *name;
    QStyle::State state;
    QPalette palette;
    qreal scale;
    QPointF at;
};

QPalette withBase(const QColor &colour) {
    QPalette palette;
    palette.setColor(QPalette::Base, colour);
    return palette;
}

// The panel painted by `style` over a coloured pattern that shows through its rounded corners.
QImage painted(const QStyle &style, const Look &look) {
    QImage image((QSizeF(90, 60) * look.scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 3 % 256, y * 5 % 256, (x + y) % 256));
    }
    image.setDevicePixelRatio(look.scale);
    QStyleOptionFrame option;
    option.rect = QRect(QPoint(0, 0), QSize(48, 33));
    option.state = look.state;
    option.palette = look.palette;
    option.lineWidth = style.pixelMetric(QStyle::PM_DefaultFrameWidth);
    QPainter painter(&image);
    painter.translate(look.at);
    style.drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter);
    return image;
}

int largestDifference(const QImage &a, const QImage &b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max(
                {largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    }
    return largest;
}

} // namespace

// One style goes through the looks in turn, as one field does: each must show its own panel, never one kept for an
// earlier look. A copy blended over the picture may round an edge pixel the other way, never more.
void CachedPanelStyleTest::paintsAsTheStyleDoes() {
    const QStyle::State enabled = QStyle::State_Enabled;
    // A field's palette is one object until the field's colours change, as these are.
    const QPalette white = withBase(Qt::white);
    const QPalette silver = withBase(QColor(192, 192, 192));
    const Look looks[] = {
        {"plain", enabled, white, 1, {5, 7}},
        {"focused", enabled | QStyle::State_HasFocus, white, 1, {5, 7}},
        {"plain again", enabled, white, 1, {5, 7}},
        {"read-only", enabled | QStyle::State_ReadOnly, white, 1, {5, 7}},
        {"disabled", QStyle::State_None, white, 1, {5, 7}},
        {"silver base", enabled, silver, 1, {5, 7}},
        {"elsewhere in the window", enabled, silver, 1, {20, 11}},
        {"double density", enabled, silver, 2, {5, 7}},
        {"between device pixels", enabled, silver, 1.25, {5, 7}},
    };
    CachedPanelStyle cached;
    for (const Look &look : looks) {
        const QImage expected = painted(*QApplication::style(), look);
        const QImage copied = painted(cached, look);
        QVERIFY2(largestDifference(expected, copied) <= 1, look.name);
    }
}

QTEST_MAIN(CachedPanelStyleTest)
#include "tst_cached_panel_style.moc"
