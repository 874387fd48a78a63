#include "help_launcher.h"
#include "modal_driver.h"
#include "picture_box.h"
#include "tform3.h"

#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// These are compared for exact equality, so a shade one step off does not count as the same
// colour.
const QColor grey(128, 128, 128);
const QColor red(255, 0, 0);
const QColor lime(0, 255, 0);

// Brings grabbed and loaded pictures to one format without alpha, because QImage's == treats
// different formats as different pictures.
QImage rgb(const QImage &image) {
    return image.convertToFormat(QImage::Format_RGB32);
}

bool onWindows() {
    return currentHostSystem() == HostSystem::Windows;
}

// Replaces PATH for the lifetime of the returned guard.
auto pathSetTo(const QString &path) {
    // The guard must be kept in a named variable: dropped at once, it would restore PATH before
    // the code under test looks at it.
    const QByteArray saved = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(path));
    return qScopeGuard([saved] { qputenv("PATH", saved); });
}

} // namespace

// Only controls and buttonIsLimeOnEveryStyle take rows; the other tests run once. None depends on
// another having run before it.
class HelpWindowTest : public QObject {
    Q_OBJECT
private slots:
    void window();
    void controls_data();
    void controls();
    void buttonIsLimeOnEveryStyle_data();
    void buttonIsLimeOnEveryStyle();
    void picturesAtTheirOwnPixelSize();
    void pictureClickDoesNothing();
    void closeHidesAndShowBringsTheSameWindowBack();
    void doesNotKeepTheProgramRunning();
    void buttonStartsOneViewerPerClick();
    void launchFailureReachesTheErrorBox();
};

void HelpWindowTest::window() {
    TForm3 form;
    QVERIFY(form.isHidden());
    QCOMPARE(form.windowTitle(), QStringLiteral("Form3"));
    QCOMPARE(form.pos(), QPoint(424, 181));
    QCOMPARE(form.size(), QSize(1431, 1059));
    QCOMPARE(form.palette().window().color(), grey);
    QCOMPARE(form.palette().windowText().color(), red);
    // This is the family asked for, not the one the system found, so the test also passes where
    // that font is not installed. If no family is set, value(0) gives an empty string instead of
    // reading out of range.
    QCOMPARE(form.font().families().value(0), QStringLiteral("Segoe UI Semibold"));
    // A font whose size was set in points reports -1 here, so this also checks that the size is
    // fixed in pixels.
    QCOMPARE(form.font().pixelSize(), 16);
    QVERIFY(form.font().bold());
}

void HelpWindowTest::controls_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("fontPixels");
    QTest::addColumn<QColor>("background"); // invalid: transparent

    QTest::newRow("Button1") << QStringLiteral("Button1") << QRect(11, 21, 279, 50) << QStringLiteral("Click here  ")
                             << 16 << lime;
    // The same directions in each system's own terms.
    QTest::newRow("Label1") << QStringLiteral("Label1") << QRect(32, 133, 254, 21)
                            << (onWindows() ? QStringLiteral("...or press:   Windows Logo key + R")
                                            : QStringLiteral("...or open a terminal and"))
                            << 16 << grey;
    QTest::newRow("Label2") << QStringLiteral("Label2") << QRect(91, 165, 45, 21) << QStringLiteral("write: ") << 16
                            << QColor();
    QTest::newRow("Label3") << QStringLiteral("Label3") << QRect(155, 165, 122, 25)
                            << (onWindows() ? QStringLiteral("devmgmt.msc") : QStringLiteral("ls -l /dev/serial/by-id"))
                            << 19 << QColor();
    // The pictures have no text, and a fontPixels of 0 makes controls skip the font checks for
    // them.
    QTest::newRow("Image2") << QStringLiteral("Image2") << QRect(776, 8, 634, 319) << QString() << 0 << QColor();
    // This control reaches down to 360 + 704 = 1064, 5 pixels past the form's height of 1059.
    // picturesAtTheirOwnPixelSize allows for that.
    QTest::newRow("Image1") << QStringLiteral("Image1") << QRect(32, 360, 645, 704) << QString() << 0 << QColor();
}

void HelpWindowTest::controls() {
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    QFETCH(int, fontPixels);
    QFETCH(QColor, background);

    TForm3 form;
    // Controls are found by object name, so renaming one in the form makes this null and fails the
    // next check.
    auto *control = form.findChild<QWidget *>(name);
    QVERIFY(control);
    if (auto *label = qobject_cast<QLabel *>(control)) {
        // A label keeps its place; it may grow past its designed size when the stand-in font is wider, so that
        // its whole text shows.
        QCOMPARE(label->pos(), geometry.topLeft());
        QVERIFY(label->width() >= geometry.width() && label->height() >= geometry.height());
        // The size hint is what the text needs in the font really in use, so this is what shows
        // that nothing is cut off.
        QVERIFY(label->width() >= label->sizeHint().width() && label->height() >= label->sizeHint().height());
        QCOMPARE(label->text(), text);
        QCOMPARE(label->palette().windowText().color(), red);
        // A label without a background of its own must not fill its area, or it would cover the
        // window behind it.
        QCOMPARE(label->autoFillBackground(), background.isValid());
        if (background.isValid())
            QCOMPARE(label->palette().window().color(), background);
    } else if (auto *button = qobject_cast<QPushButton *>(control)) {
        // Its colours are checked on the screen: buttonIsLimeOnEveryStyle.
        QCOMPARE(button->geometry(), geometry);
        QCOMPARE(button->text(), text);
    } else {
        QVERIFY(qobject_cast<PictureBox *>(control));
        QCOMPARE(control->geometry(), geometry);
    }
    if (fontPixels) {
        QCOMPARE(control->font().pixelSize(), fontPixels);
        QVERIFY(control->font().bold());
    }
}

void HelpWindowTest::buttonIsLimeOnEveryStyle_data() {
    QTest::addColumn<QString>("style");
    // The styles depend on the system and its plugins, so the number of rows differs from one
    // computer to another.
    for (const QString &style : QStyleFactory::keys())
        QTest::newRow(qPrintable(style)) << style;
}

// Some styles draw push buttons in their own colours whatever the palette says; what counts is what is drawn.
void HelpWindowTest::buttonIsLimeOnEveryStyle() {
    QFETCH(QString, style);
    // The name is remembered, not the pointer, because QApplication deletes the old style when a
    // new one is set.
    const QString before = QApplication::style()->name();
    auto restore = qScopeGuard([before] { QApplication::setStyle(before); });
    QApplication::setStyle(style);
    TForm3 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto *button = form.findChild<QPushButton *>(QStringLiteral("Button1"));
    // The picture is in device pixels, so on a scaled screen it is larger than the button's 279 x
    // 50. The counts below are therefore measured against the picture's own size.
    const QImage shown = rgb(button->grab().toImage());

    qsizetype limePixels = 0;
    qsizetype redText = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            const QColor c = shown.pixelColor(x, y);
            limePixels += c == lime;
            redText += c == red;
        }
    }
    const qsizetype all = qsizetype(shown.width()) * shown.height();
    // At 279 x 50 there are 13950 pixels, so more than 10462 must be lime. The rest leaves room
    // for the text and for the style's frame.
    QVERIFY2(limePixels > all * 3 / 4, qPrintable(QStringLiteral("%1 of %2 pixels lime").arg(limePixels).arg(all)));
    // Smoothed letter edges are mixtures of red and lime and do not count; only the solid insides
    // of the strokes do.
    QVERIFY2(redText > 50, qPrintable(QStringLiteral("%1 pixels of red text").arg(redText)));
}

// Both pictures show pixel for pixel from their control's top-left corner; the device manager's is cut off at the
// control's right edge, and the control's bottom strip below it shows the window's grey.
void HelpWindowTest::picturesAtTheirOwnPixelSize() {
    TForm3 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QImage shown = rgb(form.grab().toImage());
    const QImage byHand = rgb(QImage(QStringLiteral(":/images/help_by_hand.png")));
    const QImage portList = rgb(QImage(QStringLiteral(":/images/help_port_list.png")));
    // The sizes are checked first, because the areas cut out below are written for exactly these.
    QCOMPARE(byHand.size(), QSize(634, 319));
    QCOMPARE(portList.size(), QSize(1170, 688));

    // The control's position and size are used directly as pixel coordinates of the grabbed
    // picture, which takes one device pixel per logical one.
    QCOMPARE(shown.copy(776, 8, 634, 319), byHand);
    // The control is 645 wide, so 645 of the picture's 1170 columns show, but all of its 688 rows
    // do.
    QCOMPARE(shown.copy(32, 360, 645, 688), portList.copy(0, 0, 645, 688));
    // The picture ends at row 360 + 688 = 1048 and the window at 1059, so 11 rows of grey can be
    // seen, although the control itself goes on for 16.
    QImage strip(645, 1059 - 360 - 688, QImage::Format_RGB32);
    strip.fill(grey);
    QCOMPARE(shown.copy(32, 360 + 688, strip.width(), strip.height()), strip);
}

void HelpWindowTest::pictureClickDoesNothing() {
    TForm3 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto *picture = form.findChild<PictureBox *>(QStringLiteral("Image1"));
    const QImage before = form.grab().toImage();
    // Counts hidden top-level widgets too, so even a window that was created but not shown would
    // be noticed.
    const qsizetype windows = QApplication::topLevelWidgets().size();
    QSignalSpy clicks(picture, &PictureBox::clicked);

    QTest::mouseClick(picture, Qt::LeftButton, {}, QPoint(200, 150));

    // Shows that the click reached the picture. Without this, the checks that nothing changed
    // would also pass for a click that went astray.
    QCOMPARE(clicks.size(), 1);
    QVERIFY(form.isVisible());
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(QApplication::topLevelWidgets().size(), windows);
    QCOMPARE(form.grab().toImage(), before);
}

void HelpWindowTest::closeHidesAndShowBringsTheSameWindowBack() {
    TForm3 form;
    Form3 = &form;
    // The form is on the stack, so the global must not outlive this function pointing to it.
    // Declared after the form, the guard runs before the form is destroyed.
    auto forget = qScopeGuard([] { Form3 = nullptr; });
    // Turns null by itself if the form is destroyed.
    QPointer<TForm3> alive(&form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Moves the window away from its designed place at (424, 181), so that a show which put it
    // back there would be noticed.
    form.move(500, 240);
    // Read back instead of assumed, because a window manager may place the window elsewhere than
    // asked.
    const QPoint place = form.pos();

    QVERIFY(form.close());
    QVERIFY(form.isHidden());
    // A window set to delete itself on close only posts its deletion. Delivering such events now
    // makes the check below see the result.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(alive);

    Form3->show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.pos(), place);
    QCOMPARE(Form3, &form);
}

// Closing the main window ends the program even while the help window is open.
void HelpWindowTest::doesNotKeepTheProgramRunning() {
    QWidget mainWindow;
    mainWindow.show();
    TForm3 help;
    help.show();
    QVERIFY(QTest::qWaitForWindowExposed(&help));

    // The close has to happen inside the event loop, which has not started yet; a zero timer runs
    // as soon as it does.
    QTimer::singleShot(0, &mainWindow, &QWidget::close);
    // If the open help window kept the loop running, this would end it after 5 seconds with 1, so
    // the test would fail instead of hanging.
    QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(1); });
    QCOMPARE(QCoreApplication::exec(), 0);
}

// Every click starts the port viewer once, detached, with its arguments. A stand-in takes the viewer's place: on
// Linux a terminal first in PATH, on Windows a cmd.exe in the working folder, where Windows looks before its own.
void HelpWindowTest::buttonStartsOneViewerPerClick() {
    QTemporaryDir bin;
    QVERIFY(bin.isValid());
#ifdef Q_OS_WIN
    QVERIFY(QFile::copy(QStringLiteral(COMMAND_RECORDER), bin.filePath(QStringLiteral("cmd.exe"))));
    const QString home = QDir::currentPath();
    QVERIFY(QDir::setCurrent(bin.path()));
    // Declared after the temporary folder, so it runs first: Windows does not remove a folder that
    // is still the working folder.
    auto restore = qScopeGuard([home] { QDir::setCurrent(home); });
    const QString log = bin.filePath(QStringLiteral("started.txt"));
    const QString once = QStringLiteral("cmd.exe /k devmgmt.msc\n");
#else
    QFile terminal(bin.filePath(QStringLiteral("xterm")));
    QVERIFY(terminal.open(QIODevice::WriteOnly));
    // Writes the first three arguments and their number to a log beside the script itself. The
    // fourth argument, the listing script, is only counted, so the expected line is
    // "-e|/bin/sh|-c|4".
    terminal.write("#!/bin/sh\nprintf '%s|%s|%s|%s\\n' \"$1\" \"$2\" \"$3\" \"$#\" >> \"$0\".log\n");
    // The text must be on disk before the script is run, and Linux refuses to execute a file that
    // is still open for writing.
    terminal.close();
    QVERIFY(terminal.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    auto restore = pathSetTo(bin.path());
    const QString log = bin.filePath(QStringLiteral("xterm.log"));
    const QString once = QStringLiteral("-e|/bin/sh|-c|4\n");
#endif

    TForm3 form;
    form.show();
    auto *button = form.findChild<QPushButton *>(QStringLiteral("Button1"));
    QTest::mouseClick(button, Qt::LeftButton);
    // The second click comes without waiting for the first viewer, so a button that starts only
    // one viewer at a time would be caught.
    QTest::mouseClick(button, Qt::LeftButton);

    // Line by line with runs of blanks as one: Qt's Windows command line has two after the program's name, which
    // the command interpreter reads as one.
    const auto started = [&] {
        QFile file(log);
        QString lines;
        if (file.open(QIODevice::ReadOnly)) {
            for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts))
                lines += line.simplified() + u'\n';
        }
        return lines;
    };
    // The viewers are detached, so their log is polled for. Both write the same line, so it does
    // not matter which finishes first.
    QTRY_COMPARE(started(), once + once);
    QVERIFY(!QApplication::activeModalWidget());
}

void HelpWindowTest::launchFailureReachesTheErrorBox() {
#ifdef Q_OS_WIN
    QSKIP("on Windows the button starts the real cmd.exe");
#endif
    QTemporaryDir emptyBin;
    QVERIFY(emptyBin.isValid());
    // An empty folder as PATH makes the search for each terminal fail.
    auto restore = pathSetTo(emptyBin.path());

    TForm3 form;
    form.show();
    QString shown;
    // Set up before the click, because a modal box opened by the click can hold up mouseClick
    // until one of its buttons is pressed.
    ModalDriver driver([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (!box)
            return true;
        // The text is taken before the button is pressed, while the box is certain to exist.
        shown = box->text();
        for (QAbstractButton *button : box->buttons()) {
            // The button is chosen by its role, so its label and language do not matter.
            if (box->buttonRole(button) == QMessageBox::AcceptRole)
                button->click();
        }
        return false;
    });
    QTest::mouseClick(form.findChild<QPushButton *>(QStringLiteral("Button1")), Qt::LeftButton);

    // Exactly one dialog: a second error box for the same click would fail here.
    QCOMPARE(driver.answered(), 1);
    // The text from portViewerCommand has no full stop; the box must show it with one and a blank
    // line after it. Only the beginning is compared, so what follows is left open.
    QVERIFY2(shown.startsWith(QStringLiteral("No terminal program found to list the serial ports (looked for "
                                             "x-terminal-emulator, gnome-terminal, konsole, xfce4-terminal, "
                                             "mate-terminal, xterm).\r\n\r\n")),
             qPrintable(shown));
    // The error must leave the help window open.
    QVERIFY(form.isVisible());
}

// Widgets need a full QApplication, which this macro creates when the widgets module is in use.
QTEST_MAIN(HelpWindowTest)
#include "tst_help_window.moc"
