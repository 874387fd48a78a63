// The help window on a screen of twice the density: the layout doubles, the pictures do not.

#include "picture_box.h"
#include "tform3.h"

#include <QApplication>
#include <QtTest>

class HelpWindowHiDpiTest : public QObject {
    Q_OBJECT
private slots:
    void picturesKeepTheirPixelSize();
};

void HelpWindowHiDpiTest::picturesKeepTheirPixelSize() {
    TForm3 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.devicePixelRatio(), 2.0);

    const QPixmap grabbed = form.grab();
    QCOMPARE(grabbed.size(), QSize(2 * 1431, 2 * 1059));
    // Compared in device pixels.
    QImage shown = grabbed.toImage().convertToFormat(QImage::Format_RGB32);
    shown.setDevicePixelRatio(1);
    const QImage portList = QImage(QStringLiteral(":/images/help_port_list.png")).convertToFormat(QImage::Format_RGB32);
    const QImage byHand = QImage(QStringLiteral(":/images/help_by_hand.png")).convertToFormat(QImage::Format_RGB32);

    // The lower picture's control is now 1290 device pixels wide, so the whole 1170-pixel picture fits in it.
    QCOMPARE(shown.copy(2 * 32, 2 * 360, 1170, 688), portList);
    QCOMPARE(shown.pixelColor(2 * 32 + 1200, 2 * 360 + 100), QColor(128, 128, 128));
    QCOMPARE(shown.copy(2 * 776, 2 * 8, 634, 319), byHand);
}

int main(int argc, char *argv[]) {
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    HelpWindowHiDpiTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_help_window_hidpi.moc"
