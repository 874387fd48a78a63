/*
 * Drives the port's setup dialog with simulated keys and clicks and checks what reaches the port's
 * settings. ShowSetupDialog blocks until the dialog closes, so each test first queues its answer
 * with answerDialog and then makes the call; the answer runs inside it. Whatever a test wants to
 * know about the dialog is copied into local variables during the answer and compared afterwards.
 * Where an open port is needed, a pseudo-terminal plays the device, so those tests run on Unix
 * only.
 */
#include "port_list.h"
#include "tcomsetupfrm.h"
#include "tserialport.h"
#ifdef Q_OS_UNIX
#include "pty_device.h"
#endif

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

#ifdef Q_OS_WIN
// Has to match the Device of default-constructed SerialSettings on each platform, since the first
// dialog is filled from those.
const QString startDevice = QStringLiteral("COM1");
#else
const QString startDevice = QStringLiteral("/dev/ttyUSB0");
#endif

// Answers the dialog the next ShowSetupDialog shows, as the user would. Should the answer leave it open (a failed
// check), it is cancelled so the test cannot hang.
void answerDialog(const std::function<void(QDialog *)> &answer) {
    // The timer fires once an event loop runs, which is the dialog's own, so this must be called
    // before ShowSetupDialog. The function is captured by copy because the parameter may be gone
    // by then; locals that the answer itself captures by reference stay alive, as the test is
    // still waiting in the call.
    QTimer::singleShot(0, [answer] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        answer(dialog);
        // An answer that ended the dialog has hidden it already, and its result must not be
        // overwritten by a reject.
        if (dialog->isVisible())
            dialog->reject();
    });
}

// Rows count from 1: port, baud rate, data bits, stop bits, parity, flow control. A row outside 1
// to 6 finds no such box, and the callers use the pointer unchecked.
QComboBox *field(QDialog *dialog, int row) {
    return dialog->findChild<QComboBox *>(QStringLiteral("ComComboBox") + QString::number(row));
}

QStringList items(const QComboBox *combo) {
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts.append(combo->itemText(i));
    return texts;
}

void typePort(QDialog *dialog, const QString &text) {
    QLineEdit *edit = field(dialog, 1)->lineEdit();
    // Selecting everything first replaces the name shown instead of adding to it. With an empty
    // text no further keys are sent, and the field stays empty.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

// A choice-only list picks the entry the typed text begins.
void pick(QDialog *dialog, int row, const QString &text) {
    // The text need only be long enough to tell the entries apart: "E" finds Even among the
    // parities and "S" finds Software among the flow controls.
    QTest::keyClicks(field(dialog, row), text);
}

// Button1 is OK and Button2 is Cancel.
void clickButton(QDialog *dialog, const char *name) {
    QTest::mouseClick(dialog->findChild<QPushButton *>(QLatin1String(name)), Qt::LeftButton);
}

// Compares the six settings only; a TSerialPort can be passed as well, and whether it is open
// plays no part.
bool sameSettings(const SerialSettings &a, const SerialSettings &b) {
    return a.Device == b.Device && a.BaudRate == b.BaudRate && a.DataBits == b.DataBits && a.Parity == b.Parity &&
           a.StopBits == b.StopBits && a.FlowControl == b.FlowControl;
}

} // namespace

class TestComSetup : public QObject {
    Q_OBJECT
private slots:
    void firstCallShowsStartValues();
    void okStoresFields_data();
    void okStoresFields();
    void otherEndingsChangeNothing_data();
    void otherEndingsChangeNothing();
    void okClosesOpenPortAndOpenReopensIt();
    void centredOverOwnerWindow();
};

void TestComSetup::firstCallShowsStartValues() {
    TSerialPort port;
    port.setSetupDialog(comSetupDialog(nullptr));
    QString title;
    QSize size;
    QStringList shown;
    QStringList portItems;
    QList<QStringList> lists;
    // The starting values of the flags are the wrong answers, so the test fails if the dialog
    // never appears and the answer never runs.
    bool portEditable = false;
    bool listsEditable = true;
    QString focus;
    bool okIsDefault = false;
    QString groupTitle;
    answerDialog([&](QDialog *dialog) {
        title = dialog->windowTitle();
        size = dialog->size();
        for (int row = 1; row <= 6; ++row)
            shown.append(field(dialog, row)->currentText());
        portItems = items(field(dialog, 1));
        for (int row = 2; row <= 6; ++row)
            lists.append(items(field(dialog, row)));
        portEditable = field(dialog, 1)->isEditable();
        // Cleared only now that the lists can be looked at; one editable list among rows 2 to 6
        // sets it again.
        listsEditable = false;
        for (int row = 2; row <= 6; ++row)
            listsEditable = listsEditable || field(dialog, row)->isEditable();
        // The focus is noted before the click on Cancel, which could move it.
        focus = dialog->focusWidget() ? dialog->focusWidget()->objectName() : QString();
        okIsDefault = dialog->findChild<QPushButton *>(QStringLiteral("Button1"))->isDefault();
        groupTitle = dialog->findChild<QGroupBox *>(QStringLiteral("GroupBox1"))->title();
        clickButton(dialog, "Button2");
    });
    port.ShowSetupDialog();

    QCOMPARE(title, QStringLiteral("Setup"));
    QCOMPARE(size, QSize(310, 272));
    QCOMPARE(groupTitle, QStringLiteral(" Settings "));
    QCOMPARE(shown, QStringList({startDevice, QStringLiteral("115200"), QStringLiteral("8"), QStringLiteral("1"),
                                 QStringLiteral("None"), QStringLiteral("HardWare")}));
    // The drop-down offers just the ports found on this machine, so the start device may be shown
    // in the field without being in the list.
    QCOMPARE(portItems, GetSerialPortNames());
    QVERIFY(portEditable);
    QVERIFY(!listsEditable);
    // Index 0 is row 2, because the port row is kept apart in portItems. If nothing was collected,
    // value() gives an empty list and the comparison fails in the ordinary way instead of
    // asserting.
    QCOMPARE(
        lists.value(0),
        QStringList({QStringLiteral("110"), QStringLiteral("300"), QStringLiteral("600"), QStringLiteral("1200"),
                     QStringLiteral("2400"), QStringLiteral("4800"), QStringLiteral("9600"), QStringLiteral("14400"),
                     QStringLiteral("19200"), QStringLiteral("38400"), QStringLiteral("56000"), QStringLiteral("57600"),
                     QStringLiteral("115200"), QStringLiteral("128000"), QStringLiteral("230400"),
                     QStringLiteral("256000"), QStringLiteral("460800"), QStringLiteral("921600")}));
    QCOMPARE(lists.value(1),
             QStringList({QStringLiteral("8"), QStringLiteral("7"), QStringLiteral("6"), QStringLiteral("5")}));
    QCOMPARE(lists.value(2), QStringList({QStringLiteral("1"), QStringLiteral("1.5"), QStringLiteral("2")}));
    QCOMPARE(lists.value(3), QStringList({QStringLiteral("None"), QStringLiteral("Odd"), QStringLiteral("Even"),
                                          QStringLiteral("Mark"), QStringLiteral("Space")}));
    QCOMPARE(lists.value(4),
             QStringList({QStringLiteral("None"), QStringLiteral("Software"), QStringLiteral("HardWare")}));
    QCOMPARE(focus, QStringLiteral("Button1"));
    QVERIFY(okIsDefault);
    // Cancelling the first dialog leaves the port with its default settings.
    QVERIFY(sameSettings(port, SerialSettings()));
}

void TestComSetup::okStoresFields_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("picks"); // typed into rows 2 to 6
    QTest::addColumn<bool>("pressReturn");
    QTest::addColumn<SerialSettings>("expected");

    // All six values differ from the defaults, so a field that OK failed to store cannot pass
    // unnoticed.
    SerialSettings changed;
    changed.Device = QStringLiteral("/dev/ttyACM3");
    changed.BaudRate = TBaudRate::br__9600;
    changed.DataBits = TDataBits::db7bits;
    changed.StopBits = TStopBits::sbTwo;
    changed.Parity = TParity::pEven;
    changed.FlowControl = TFlowControl::fcXonXoff;
    // In the order of the rows, with stop bits before parity: 9600, 7, 2, Even, Software.
    const QStringList changedPicks{QStringLiteral("9600"), QStringLiteral("7"), QStringLiteral("2"),
                                   QStringLiteral("E"), QStringLiteral("S")};
    QTest::newRow("OK button") << changed.Device << changedPicks << false << changed;
    // The key goes to the port's edit line, and has to end the dialog just as a click on the
    // default button does.
    QTest::newRow("Return in the port field") << changed.Device << changedPicks << true << changed;

    SerialSettings typedOnly;
    // Lower case on purpose: the name must be stored as typed, neither capitalised nor replaced by
    // a listed port. The other settings keep their defaults.
    typedOnly.Device = QStringLiteral("com4");
    QTest::newRow("name not in the list, kept as typed") << typedOnly.Device << QStringList() << false << typedOnly;

    SerialSettings emptied;
    // An empty name is accepted and stored; the dialog does not fall back to the earlier device.
    emptied.Device.clear();
    QTest::newRow("port field emptied") << QString() << QStringList() << false << emptied;
}

void TestComSetup::okStoresFields() {
    QFETCH(QString, typed);
    QFETCH(QStringList, picks);
    QFETCH(bool, pressReturn);
    QFETCH(SerialSettings, expected);

    TSerialPort port;
    port.setSetupDialog(comSetupDialog(nullptr));
    answerDialog([&](QDialog *dialog) {
        typePort(dialog, typed);
        // The first pick belongs to row 2, hence the offset. An empty list of picks leaves those
        // rows as they were.
        for (int i = 0; i < picks.size(); ++i)
            pick(dialog, i + 2, picks.at(i));
        if (pressReturn)
            QTest::keyClick(field(dialog, 1)->lineEdit(), Qt::Key_Return);
        else
            clickButton(dialog, "Button1");
    });
    port.ShowSetupDialog();

    // Compared one by one instead of through sameSettings, so that a failure names the setting.
    QCOMPARE(port.Device, expected.Device);
    QCOMPARE(port.BaudRate, expected.BaudRate);
    QCOMPARE(port.DataBits, expected.DataBits);
    QCOMPARE(port.StopBits, expected.StopBits);
    QCOMPARE(port.Parity, expected.Parity);
    QCOMPARE(port.FlowControl, expected.FlowControl);
}

void TestComSetup::otherEndingsChangeNothing_data() {
    QTest::addColumn<int>("ending");

    QTest::newRow("Cancel") << 0;
    QTest::newRow("close box") << 1;
    QTest::newRow("Escape") << 2;
}

void TestComSetup::otherEndingsChangeNothing() {
#ifndef Q_OS_UNIX
    // PtyDevice is included on Unix only, so elsewhere the body must not even be compiled.
    QSKIP("a pseudo-terminal plays the open port");
#else
    QFETCH(int, ending);

    // Declared before the port so that it is destroyed after it, and the port closes while its
    // device still exists.
    PtyDevice device;
    TSerialPort port;
    port.setSetupDialog(comSetupDialog(nullptr));
    port.Device = device.path();
    port.Open();
    device.write("YY7T300E");
    // The bytes have to be waiting in the port before the dialog opens, or the final check could
    // not tell whether the dialog had disturbed them.
    QTRY_VERIFY(port.DataAvailable());
    // Copies just the settings out of the port, as they were before the dialog.
    const SerialSettings before = port;

    answerDialog([&](QDialog *dialog) {
        // Edits come first, since leaving an untouched dialog would prove nothing: a wrongly
        // stored port, baud rate or flow control now shows.
        typePort(dialog, QStringLiteral("/dev/ttyS4"));
        pick(dialog, 2, QStringLiteral("300"));
        pick(dialog, 6, QStringLiteral("N"));
        if (ending == 0)
            clickButton(dialog, "Button2");
        else if (ending == 1)
            dialog->close();
        else
            QTest::keyClick(dialog, Qt::Key_Escape);
    });
    port.ShowSetupDialog();

    QVERIFY(sameSettings(port, before));
    QVERIFY(port.Active());
    // Input received before the dialog is still there, so the port was not closed and reopened
    // behind the caller's back.
    QCOMPARE(port.ReadData(), QByteArray("YY7T300E"));
#endif
}

void TestComSetup::okClosesOpenPortAndOpenReopensIt() {
#ifndef Q_OS_UNIX
    QSKIP("a pseudo-terminal plays the open port");
#else
    PtyDevice device;
    TSerialPort port;
    port.setSetupDialog(comSetupDialog(nullptr));
    port.Device = device.path();
    port.Open();
    device.write("unread");
    QTRY_VERIFY(port.DataAvailable());

    bool openWhileShown = false;
    answerDialog([&](QDialog *dialog) {
        // Showing the dialog must not close the port; only OK does that.
        openWhileShown = port.Active();
        // Nothing was edited, and OK closes the port even so.
        clickButton(dialog, "Button1");
    });
    port.ShowSetupDialog();
    QVERIFY(openWhileShown);
    QVERIFY(!port.Active());
    QCOMPARE(port.Device, device.path());

    port.Open();
    device.write("fresh");
    QTRY_VERIFY(port.DataAvailable());
    // Had the bytes from before the closing survived, "unread" would come first here.
    QCOMPARE(port.ReadData(), QByteArray("fresh"));
#endif
}

void TestComSetup::centredOverOwnerWindow() {
    QWidget mainWindow;
    mainWindow.setGeometry(200, 150, 800, 600);
    mainWindow.show();
    // The window must be on screen at its place before the dialog is centred on it.
    QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));
    // The window owns the port and deletes it at the end of the test.
    auto *port = new TSerialPort(&mainWindow);
    port->setSetupDialog(comSetupDialog(&mainWindow));

    QPoint centre;
    answerDialog([&](QDialog *dialog) {
        centre = dialog->geometry().center();
        clickButton(dialog, "Button2");
    });
    port->ShowSetupDialog();

    // For the 800 by 600 window at 200,150 the centre is 599,449 in QRect's whole-number
    // arithmetic. The tolerance of 4 is the sum of both axes' differences.
    QVERIFY2((centre - mainWindow.geometry().center()).manhattanLength() <= 4,
             qPrintable(QStringLiteral("dialog centre %1,%2").arg(centre.x()).arg(centre.y())));
}

// Widgets need a QApplication, which this macro creates.
QTEST_MAIN(TestComSetup)
#include "tst_com_setup.moc"
