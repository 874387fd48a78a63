#include "picture_box.h"

#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

// Growing the held part in steps keeps a window being dragged larger from reading the file at every step.
constexpr int growthStep = 256;

int roundUp(int pixels) {
    return (pixels + growthStep - 1) / growthStep * growthStep;
}

} // namespace

PictureBox::PictureBox(QWidget *parent) : QWidget(parent) {
    // Every pixel is painted here, the window colour included, so nothing beneath is painted first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureBox::setPicture(const QPixmap &picture) {
    m_fileName.clear();
    m_picture = picture;
    m_pictureSize = picture.size();
    update();
}

void PictureBox::setPictureFile(const QString &fileName) {
    m_fileName = fileName;
    m_pictureSize = QImageReader(fileName).size();
    m_picture = QPixmap();
    update();
}

void PictureBox::holdShownPart() {
    if (m_fileName.isEmpty())
        return;
    const qreal ratio = devicePixelRatioF();
    const QSize shown =
        QSize(int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio))).boundedTo(m_pictureSize);
    if (m_picture.width() >= shown.width() && m_picture.height() >= shown.height())
        return;
    QImageReader reader(m_fileName);
    reader.setClipRect(
        QRect(QPoint(0, 0), QSize(roundUp(shown.width()), roundUp(shown.height())).boundedTo(m_pictureSize)));
    m_picture = QPixmap::fromImage(reader.read());
}

void PictureBox::paintEvent(QPaintEvent *event) {
    holdShownPart();
    QPainter painter(this);
    // A target of (pixels / ratio) logical units maps each picture pixel onto exactly one device pixel.
    const QRectF picture(QPointF(0, 0), QSizeF(m_picture.size()) / devicePixelRatioF());
    const auto paint = [&](const QRect &area) {
        if (m_picture.isNull() || !picture.contains(QRectF(area)))
            painter.fillRect(area, palette().brush(backgroundRole()));
        if (!m_picture.isNull())
            painter.drawPixmap(picture, m_picture, QRectF(m_picture.rect()));
    };
    // One rectangle of the region at a time. Clipped to a region of several, as when a few fields lying on the
    // picture change, every fill and copy would go row by row, and the raster engine hands that many rows to other
    // threads and waits for them; clipped to one rectangle they are plain fills and copies. On a scaled device the
    // edges of the rectangles may fall between device pixels, so the region is painted at once there.
    if (painter.deviceTransform().type() > QTransform::TxTranslate) {
        paint(rect());
        return;
    }
    for (const QRect &area : event->region()) {
        painter.setClipRect(area);
        paint(area);
    }
}

void PictureBox::mousePressEvent(QMouseEvent *event) {
    event->accept();
    m_pressed = event->button() == Qt::LeftButton;
}

void PictureBox::mouseDoubleClickEvent(QMouseEvent *event) {
    event->accept();
    m_pressed = false;
}

void PictureBox::mouseReleaseEvent(QMouseEvent *event) {
    event->accept();
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (click)
        emit clicked();
}
