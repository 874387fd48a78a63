#include "picture_box.h"

#include <QMouseEvent>
#include <QPainter>

PictureBox::PictureBox(QWidget *parent) : QWidget(parent) {
    setAutoFillBackground(true);
}

void PictureBox::setPicture(const QPixmap &picture) {
    m_picture = picture;
    update();
}

void PictureBox::paintEvent(QPaintEvent *) {
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    // A target of (pixels / ratio) logical units maps each picture pixel onto exactly one device pixel.
    painter.drawPixmap(QRectF(QPointF(0, 0), QSizeF(m_picture.size()) / devicePixelRatioF()), m_picture,
                       QRectF(m_picture.rect()));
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
