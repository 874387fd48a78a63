#include "picture_box.h"

#include <QImage>
#include <QRegion>
#include <QTest>

class PictureBoxTest : public QObject {
    Q_OBJECT
private slots:
    void repaintsEachRectangleOfTheRegion_data();
    void repaintsEachRectangleOfTheRegion();
};

void PictureBoxTest::repaintsEachRectangleOfTheRegion_data() {
    QTest::addColumn<int>("ratio");
    QTest::newRow("one device pixel a unit") << 1;
    QTest::newRow("high-density device") << 2;
}

// A repaint of a few scattered rectangles, as when fields lying on the picture change: each shows the picture as far
// as it reaches and the window colour beyond it, and nothing outside them is touched.
void PictureBoxTest::repaintsEachRectangleOfTheRegion() {
    QFETCH(int, ratio);
    QImage picture(40, 30, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x * 6, y * 8, 100));
    }
    PictureBox box;
    box.setPicture(QPixmap::fromImage(picture));
    box.resize(60, 50);
    QPalette palette = box.palette();
    palette.setColor(QPalette::Window, QColor(1, 2, 3));
    box.setPalette(palette);

    const QRgb untouched = qRgb(250, 0, 250);
    QImage shown(box.size() * ratio, QImage::Format_RGB32);
    shown.setDevicePixelRatio(ratio);
    shown.fill(untouched);
    // One rectangle inside the picture, one across its corner.
    const QRegion region = QRegion(5, 5, 10, 10) + QRegion(30, 20, 25, 25);
    // Rendering puts the region's corner at the offset given: the image then has the widget's own coordinates.
    box.render(&shown, region.boundingRect().topLeft(), region, {});

    int wrong = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            // The picture is held at the widget's own ratio, one, so each of its pixels covers ratio² device pixels.
            const QPoint at(x / ratio, y / ratio);
            const QRgb expected = !region.contains(at)          ? untouched
                                  : picture.rect().contains(at) ? picture.pixel(at)
                                                                : qRgb(1, 2, 3);
            wrong += shown.pixel(x, y) != expected;
        }
    }
    QCOMPARE(wrong, 0);
}

QTEST_MAIN(PictureBoxTest)
#include "tst_picture_box.moc"
