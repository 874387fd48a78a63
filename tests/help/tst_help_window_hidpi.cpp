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
    const QImage deviceManager =
        QImage(QStringLiteral(":/images/help_device_manager.png")).convertToFormat(QImage::Format_RGB32);
    const QImage runDialog =
        QImage(QStringLiteral(":/images/help_run_dialog.png")).convertToFormat(QImage::Format_RGB32);

    // The device manager's control is now 1290 device pixels wide, so the whole 1170-pixel picture fits in it.
    QCOMPARE(shown.copy(2 * 32, 2 * 360, 1170, 688), deviceManager);
    QCOMPARE(shown.pixelColor(2 * 32 + 1200, 2 * 360 + 100), QColor(128, 128, 128));
    QCOMPARE(shown.copy(2 * 776, 2 * 8, 634, 319), runDialog);
}

int main(int argc, char *argv[]) {
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    HelpWindowHiDpiTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_help_window_hidpi.moc"
