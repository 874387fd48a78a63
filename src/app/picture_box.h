#pragma once

#include <QPixmap>
#include <QString>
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

    // The picture as held: the whole of one given by setPicture(), the part the control has shown so far of one
    // given by setPictureFile().
    QPixmap picture() const { return m_picture; }
    void setPicture(const QPixmap &picture);
    // For a picture much larger than the control usually is: only the part the control shows is kept decoded, and it
    // is read again from the file, larger, when the control grows past it.
    void setPictureFile(const QString &fileName);
    // The whole picture's size in pixels.
    QSize pictureSize() const { return m_pictureSize; }

signals:
    // A press and release of the left button on the picture; a double click counts as its first click only.
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // Decodes more of the picture file when the control shows more than is held.
    void holdShownPart();

    QPixmap m_picture;
    QString m_fileName;
    QSize m_pictureSize;
    bool m_pressed = false;
};
