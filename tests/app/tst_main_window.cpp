/*
 * Holds the main window to its fixed layout and checks how it answers clicks, resizing and the
 * commands that open the other windows. Each test, and each row of the layout table, builds its
 * own set of windows, so every check starts from the start-up state. Controls are looked up by
 * object name, which makes those names part of what is tested. Tests that depend on placement or
 * mouse input show the window and wait for it to be exposed first; the others read the controls
 * without showing it.
 */
#include "app_windows.h"
#include "picture_box.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void controlsAsLaidOut_data();
    void controlsAsLaidOut();
    void windowAndSlider();
    void menuCaptionsAndTabOrder();
    void nothingMovesOnResize();
    void diagnosticToggle();
    void showCommandsBringTheSameWindows();
};

void MainWindowTest::controlsAsLaidOut_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<int>("fontPixels"); // 0: the window's font
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("shown");

    // The object name serves both as the row's name and as the key for the lookup. Controls count
    // as shown unless a row says otherwise.
    auto row = [](const char *name, QRect geometry, int fontPixels, const QString &text, bool shown = true) {
        QTest::newRow(name) << QString::fromLatin1(name) << geometry << fontPixels << text << shown;
    };
    const auto s = [](const char *text) { return QString::fromLatin1(text); };
    row("Label1", {139, 171, 103, 65}, 48, s("Time"));
    row("Edit1", {435, 191, 48, 33}, 19, s("00"));
    row("Edit2", {379, 175, 48, 53}, 32, s("00"));
    row("Label3", {80, 256, 180, 65}, 48, s("Distance"));
    row("Edit3", {331, 175, 40, 53}, 32, s("00"));
    row("Edit4", {275, 175, 48, 53}, 32, s("00"));
    row("Edit5", {277, 248, 291, 94}, 64, s("00"));
    row("Button1", {32, 8, 265, 48}, 0, s("Port settings /   Start"));
    // Hidden at start-up but already in its place, with its right edge at 1040 + 181 = 1221, the
    // width of the window's picture.
    row("Edit6", {1040, 440, 181, 21}, 11, QString(34, QLatin1Char('-')), false);
    row("Edit7", {240, 360, 53, 29}, 16, s("100"));
    row("Button2", {888, 16, 216, 101}, 0, s("Save data to file"));
    // The caption names what a click does: nothing records at start-up.
    row("Button3", {325, 5, 208, 112}, 0, s("Start"));
    row("Label2", {112, 368, 118, 15}, 0, s("Recording period [ms]"));
    row("Edit8", {496, 197, 117, 21}, 11, s("0"));
    row("Button4", {32, 69, 128, 49}, 0, s("Chart"));
    row("Button5", {171, 69, 127, 48}, 0, s("Clear"));
}

void MainWindowTest::controlsAsLaidOut() {
    QFETCH(QString, name);
    AppWindows windows;
    // Looked up as a plain widget because the rows mix labels, fields and buttons; the type is
    // sorted out by the casts below.
    auto *control = windows.form1.findChild<QWidget *>(name);
    QVERIFY(control);
    QFETCH(QRect, geometry);
    if (qobject_cast<QLabel *>(control))
        QCOMPARE(control->pos(), geometry.topLeft()); // labels fit their text in whatever the default typeface is
    else
        QCOMPARE(control->geometry(), geometry);
    QFETCH(int, fontPixels);
    // A label's font may shrink to keep a stand-in face's text clear of its field: test_main_window_fonts.
    if (!qobject_cast<QLabel *>(control))
        QCOMPARE(control->font().pixelSize(), fontPixels ? fontPixels : windows.form1.font().pixelSize());
    // QWidget itself has no text, so each kind of control is asked in its own way. A control of
    // another kind would leave this empty.
    QString text;
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        text = edit->text();
    else if (auto *button = qobject_cast<QPushButton *>(control))
        text = button->text();
    else if (auto *label = qobject_cast<QLabel *>(control))
        text = label->text();
    QTEST(text, "text");
    // The window is not shown in this test, so isVisible() would be false for every control.
    // isHidden() tells whether the control itself was hidden.
    QTEST(!control->isHidden(), "shown");
}

void MainWindowTest::windowAndSlider() {
    AppWindows windows;
    windows.form1.show();
    // The position and size are read only after the window is on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&windows.form1));
    QCOMPARE(windows.form1.windowTitle(), QStringLiteral("Form1"));
    QCOMPARE(windows.form1.pos(), QPoint(570, 178));
    QCOMPARE(windows.form1.centralWidget()->size(), QSize(1221, 465));
    QCOMPARE(windows.form1.centralWidget()->objectName(), QStringLiteral("Image1"));
    QCOMPARE(windows.form1.centralWidget()->palette().window().color(), QColor(128, 128, 128));
    QCOMPARE(windows.in1<QLineEdit>("Edit8")->palette().base().color(), QColor(192, 192, 192));
    // The chart and help windows exist from the start but stay closed until a command asks for
    // them.
    QVERIFY(!windows.form2.isVisible());
    QVERIFY(!windows.form3.isVisible());

    auto *slider = windows.in1<QSlider>("TrackBar1");
    QCOMPARE(slider->geometry(), QRect(16, 392, 648, 25));
    QCOMPARE(slider->orientation(), Qt::Horizontal);
    QCOMPARE(slider->minimum(), 1);
    QCOMPARE(slider->maximum(), 1000);
    QCOMPARE(slider->value(), 100);
    // The session must start with the period the slider shows, not only after the slider is first
    // moved.
    QCOMPARE(windows.form1.session().period(), 100);
    QCOMPARE(slider->tickInterval(), 50);
    QCOMPARE(slider->pageStep(), 2);

    auto *picture = qobject_cast<PictureBox *>(windows.form1.centralWidget());
    QVERIFY(picture);
    // The full size of the picture is known although only part of it may be held.
    QCOMPARE(picture->pictureSize(), QSize(2435, 1277));
    // What is held of it is its top left corner, and grows with the window.
    const QImage whole(QStringLiteral(":/images/background.png"));
    windows.form1.show();
    // The held part may arrive some time after the window is shown, so the test waits for it.
    QTRY_VERIFY(!picture->picture().isNull());
    // Brought to the file's pixel format, since images in different formats can differ in the
    // comparison although they look alike.
    QImage held = picture->picture().toImage().convertToFormat(whole.format());
    // The held part may be larger than the widget but must cover it, or some of the window would
    // stay unpainted.
    QVERIFY(held.width() >= picture->width() && held.height() >= picture->height());
    QCOMPARE(held, whole.copy(held.rect()));
    // Larger than the picture's 2435 by 1277 in both directions, so all of it must now be held,
    // and no more than that.
    windows.form1.resize(2600, 1400);
    QTRY_COMPARE(picture->picture().size(), whole.size());
}

void MainWindowTest::menuCaptionsAndTabOrder() {
    AppWindows windows;
    QStringList menus;
    // Each top entry becomes one line such as "Graph: MenuItem5=Show GRAPH | MenuItem6=Clear
    // GRAPH", so one comparison catches a missing, extra, renamed or moved entry. Every top entry
    // must have a menu, as it is used without a check.
    for (QAction *top : windows.in1<QMenuBar>("MainMenu1")->actions()) {
        QStringList entries;
        for (QAction *entry : top->menu()->actions())
            entries.append(entry->objectName() + QLatin1Char('=') + entry->text());
        menus.append(top->text() + QLatin1String(": ") + entries.join(QLatin1String(" | ")));
    }
    QCOMPARE(menus, (QStringList{
                        QStringLiteral("Port settings: MenuItem2=Set  COM Port address and start | "
                                       "MenuItem3=How to read the COM port address ?"),
                        QStringLiteral("Graph: MenuItem5=Show GRAPH | MenuItem6=Clear GRAPH"),
                        QStringLiteral("Start measurement: MenuItem8=Start | MenuItem9=Stop"),
                        QStringLiteral("Save data to file: MenuItem11=Save data to file | MenuItem12=Open data file"),
                    }));

    const QStringList tabOrder{QStringLiteral("Edit1"),   QStringLiteral("Edit2"),     QStringLiteral("Edit3"),
                               QStringLiteral("Edit4"),   QStringLiteral("Edit5"),     QStringLiteral("Button1"),
                               QStringLiteral("Edit6"),   QStringLiteral("TrackBar1"), QStringLiteral("Edit7"),
                               QStringLiteral("Button2"), QStringLiteral("Button3"),   QStringLiteral("Edit8"),
                               QStringLiteral("Button4"), QStringLiteral("Button5")};
    QWidget *widget = windows.in1<QWidget>("Edit1");
    QStringList chain;
    // The focus chain is a ring, so the walk ends when it is back at Edit1. It also passes widgets
    // that Tab skips, such as labels, and these are filtered out by their focus policy. Hidden
    // widgets stay in the chain, which is why Edit6 is expected.
    do {
        if (widget->focusPolicy() & Qt::TabFocus)
            chain.append(widget->objectName());
        widget = widget->nextInFocusChain();
    } while (widget->objectName() != QLatin1String("Edit1"));
    QCOMPARE(chain, tabOrder);
}

void MainWindowTest::nothingMovesOnResize() {
    AppWindows windows;
    windows.form1.show();
    QVERIFY(QTest::qWaitForWindowExposed(&windows.form1));
    windows.form1.resize(1800, 900);
    // The new size may take effect only after some events, so the test waits for it; checking the
    // controls earlier would prove nothing.
    QTRY_COMPARE(windows.form1.centralWidget()->width(), 1800);
    QCOMPARE(windows.in1<QPushButton>("Button2")->geometry(), QRect(888, 16, 216, 101));
    QCOMPARE(windows.in1<QLineEdit>("Edit5")->geometry(), QRect(277, 248, 291, 94));
}

void MainWindowTest::diagnosticToggle() {
    AppWindows windows;
    windows.form1.show();
    QVERIFY(QTest::qWaitForWindowExposed(&windows.form1));
    QWidget *picture = windows.form1.centralWidget();
    // One character for each of the four controls, in the order of the list: "-+++" means that
    // Edit6 is hidden and the other three are shown.
    auto state = [&] {
        QString shown;
        for (const char *name : {"Edit6", "Edit7", "TrackBar1", "Label2"})
            shown += windows.in1<QWidget>(name)->isHidden() ? QLatin1Char('-') : QLatin1Char('+');
        return shown;
    };
    // To the right of Edit5, which ends at 277 + 291 = 568, to the left of Button2 at 888 and
    // above the slider at 392.
    const QPoint bare(700, 300); // no control covers this part of the picture
    QCOMPARE(state(), QStringLiteral("-+++"));

    // Clicks on a label, a field or the slider do not flip it.
    QTest::mouseClick(windows.in1<QWidget>("Label1"), Qt::LeftButton);
    QTest::mouseDClick(windows.in1<QWidget>("Label3"), Qt::LeftButton);
    QTest::mouseClick(windows.in1<QWidget>("Edit5"), Qt::LeftButton);
    QCOMPARE(state(), QStringLiteral("-+++"));

    QTest::mouseClick(picture, Qt::LeftButton, {}, bare);
    // The first click brings all four to the same state. Flipping each by itself would turn "-+++"
    // into "+---".
    QCOMPARE(state(), QStringLiteral("++++"));
    QTest::mouseClick(picture, Qt::LeftButton, {}, bare);
    QCOMPARE(state(), QStringLiteral("----"));
    // A double click flips once: its first press is the click.
    QTest::mousePress(picture, Qt::LeftButton, {}, bare);
    QTest::mouseRelease(picture, Qt::LeftButton, {}, bare);
    QTest::mouseDClick(picture, Qt::LeftButton, {}, bare);
    // All four were hidden before, so one flip shows them; a second flip for the double click
    // would have hidden them again.
    QCOMPARE(state(), QStringLiteral("++++"));
}

void MainWindowTest::showCommandsBringTheSameWindows() {
    AppWindows windows;
    windows.form1.show();
    // The button and the menu entry must open the same chart window. It is moved before it is
    // closed, so finding it at the same place afterwards shows that its position was kept.
    windows.in1<QPushButton>("Button4")->click();
    QVERIFY(windows.form2.isVisible());
    windows.form2.move(700, 220);
    windows.form2.close();
    QVERIFY(!windows.form2.isVisible());
    windows.in1<QAction>("MenuItem5")->trigger();
    QVERIFY(windows.form2.isVisible());
    QCOMPARE(windows.form2.pos(), QPoint(700, 220));

    windows.in1<QAction>("MenuItem3")->trigger();
    QVERIFY(windows.form3.isVisible());
    windows.form3.close();
    QVERIFY(!windows.form3.isVisible());
    // Closing the help window must leave the main window open.
    QVERIFY(windows.form1.isVisible());
    // A second opening after a close has to work like the first.
    windows.in1<QAction>("MenuItem3")->trigger();
    QVERIFY(windows.form3.isVisible());
}

QTEST_MAIN(MainWindowTest)
#include "tst_main_window.moc"
