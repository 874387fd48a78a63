#pragma once

#include <QPixmap>
#include <QWidget>

// A picture control: shows its picture at the picture's own pixel size from the top-left corner, neither scaled
// nor centred, clipped to the control, over the control's window colour. On a high-density screen one picture
// pixel still covers one device pixel, so the picture is never stretched while the layout around it scales.
// Other controls may sit on it as children.
class PictureBox : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QPixmap picture READ picture WRITE setPicture)
public:
    explicit PictureBox(QWidget *parent = nullptr);

    QPixmap picture() const { return m_picture; }
    void setPicture(const QPixmap &picture);

signals:
    // A press and release of the left button on the picture; a double click counts as its first click only.
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QPixmap m_picture;
    bool m_pressed = false;
};
