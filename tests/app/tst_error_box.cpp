/*
 * Puts the error box through real modal dialogs and checks its wording, its look and what each way
 * of answering it leads to. A test first sets up a BoxAnswerer, then reports an error; the
 * answerer's callback runs while the box is open, keeps its text and clicks or closes it, and the
 * test compares what was collected once the report has returned. The tests share one application
 * object, so what one does to the application reaches those declared after it.
 */
#include "command_error.h"
#include "error_box.h"
#include "handler_guard.h"
#include "modal_driver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Null when nothing modal is open and also when the active modal widget is not a message box.
QMessageBox *openBox() {
    return qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
}

// Captions are compared with their mnemonic mark, so "&OK" is found and "OK" is not. The result is
// null when no caption matches.
QAbstractButton *buttonNamed(QMessageBox *box, const QString &text) {
    for (QAbstractButton *button : box->buttons())
        if (button->text() == text)
            return button;
    return nullptr;
}

// Answers each error box as it opens and keeps its text.
class BoxAnswerer {
public:
    // The driver's callback holds this pointer, so an answerer must stay where it was built. Tests
    // that answer several boxes return true from their callback, tests that answer one return
    // false.
    explicit BoxAnswerer(std::function<bool(QMessageBox *)> answer)
        : m_driver([this, answer = std::move(answer)](QWidget *modal) {
              auto *box = qobject_cast<QMessageBox *>(modal);
              if (!box)
                  return true;
              // Kept before the answer runs, because the answer may close the box.
              texts.append(box->text());
              return answer(box);
          }) {}
    // Declared before the driver, so the list exists before the callback can run and outlives it.
    QStringList texts;

private:
    ModalDriver m_driver;
};

} // namespace

class ErrorBoxTest : public QObject {
    Q_OBJECT
private slots:
    void text_data();
    void text();
    void boxLooksAsItShould();
    void escapeAndCloseBoxMeanOk_data();
    void escapeAndCloseBoxMeanOk();
    void guardShowsWhatHandlersThrow();
    void reportsDuringAnOpenBoxWaitTheirTurn();
    void abortEndsTheEventLoopsAndSilencesLaterReports();
};

void ErrorBoxTest::text_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("expected");
    const QString choices =
        QStringLiteral("\r\n\r\nPress OK to ignore and risk data corruption.\r\nPress Abort to kill the program.");
    QTest::newRow("full stop added") << QStringLiteral("Access denied") << QStringLiteral("Access denied.") + choices;
    QTest::newRow("full stop kept") << QStringLiteral("Disk Full.") << QStringLiteral("Disk Full.") + choices;
    // An empty message gets no full stop of its own: the text is the two choices alone.
    QTest::newRow("empty message") << QString() << choices;
}

void ErrorBoxTest::text() {
    QFETCH(QString, message);
    QTEST(ErrorBox::text(message), "expected");
}

void ErrorBoxTest::boxLooksAsItShould() {
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    QString defaultButton;
    // The properties are copied out while the box is open and compared after the report returns.
    // QCOMPARE leaves the enclosing function with a bare return, which a callback returning bool
    // cannot do.
    BoxAnswerer answerer([&](QMessageBox *box) {
        title = box->windowTitle();
        icon = box->icon();
        for (QAbstractButton *button : box->buttons())
            buttons.append(button->text());
        // A box without a default button leaves an empty string, which fails the comparison below
        // instead of crashing here.
        defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
        buttonNamed(box, QStringLiteral("&OK"))->click();
        return false;
    });
    ErrorBox::report(QStringLiteral("Could not open device /dev/ttyUSB9"));
    // Comparing the whole list also proves that exactly one box opened.
    QCOMPARE(answerer.texts, QStringList{ErrorBox::text(QStringLiteral("Could not open device /dev/ttyUSB9"))});
    QCOMPARE(title, QStringLiteral("test_error_box"));
    QCOMPARE(icon, QMessageBox::Critical);
    // Sorted so that the result does not hang on the order in which the box lists its buttons.
    buttons.sort();
    QCOMPARE(buttons, (QStringList{QStringLiteral("&Abort"), QStringLiteral("&OK")}));
    QCOMPARE(defaultButton, QStringLiteral("&OK"));
}

void ErrorBoxTest::escapeAndCloseBoxMeanOk_data() {
    QTest::addColumn<bool>("byEscape");
    QTest::newRow("Escape") << true;
    QTest::newRow("close box") << false;
}

// Abort would silence the second report, so a second box is the proof that Escape and the close
// box counted as OK.
void ErrorBoxTest::escapeAndCloseBoxMeanOk() {
    QFETCH(bool, byEscape);
    BoxAnswerer answerer([&](QMessageBox *box) {
        if (byEscape)
            QTest::keyClick(box, Qt::Key_Escape);
        else
            box->close();
        return false;
    });
    ErrorBox::report(QStringLiteral("first"));
    QCOMPARE(answerer.texts.size(), 1);
    // The program goes on: the next report opens a box again.
    BoxAnswerer next([](QMessageBox *box) {
        box->defaultButton()->click();
        return false;
    });
    ErrorBox::report(QStringLiteral("second"));
    QCOMPARE(next.texts.size(), 1);
}

// Four handlers, two boxes: the command error and the standard exception each show their message,
// while SilentAbort and a handler that throws nothing show none.
void ErrorBoxTest::guardShowsWhatHandlersThrow() {
    BoxAnswerer answerer([](QMessageBox *box) {
        box->defaultButton()->click();
        return true;
    });
    runGuarded([] { throw CommandError(QStringLiteral("Access denied")); });
    runGuarded([] { throw std::runtime_error("standard failure"); });
    runGuarded([] { throw SilentAbort(); });
    runGuarded([] {});
    QCOMPARE(answerer.texts, (QStringList{ErrorBox::text(QStringLiteral("Access denied")),
                                          ErrorBox::text(QStringLiteral("standard failure"))}));
}

void ErrorBoxTest::reportsDuringAnOpenBoxWaitTheirTurn() {
    // A polling tick that fails every time while the first box is open must neither end the program nor pile up
    // boxes: distinct reports follow one by one after OK, repeats are dropped, and only a few are kept.
    int opened = 0;
    BoxAnswerer answerer([&](QMessageBox *box) {
        // Only the first box adds reports. Without this condition each answered box could refill
        // the queue and the test might not end.
        if (++opened == 1) {
            for (int i = 0; i < 3; ++i)
                ErrorBox::report(QStringLiteral("tick failed"));
            for (int i = 0; i < 50; ++i)
                ErrorBox::report(QStringLiteral("failure %1").arg(i));
            // Repeats the text of the box that is still open, after the other reports have been
            // made.
            ErrorBox::report(QStringLiteral("first"));
        }
        box->defaultButton()->click();
        return true;
    });
    ErrorBox::report(QStringLiteral("first"));
    // Nine texts are the first box and eight that waited. "tick failed" takes one of those places
    // despite its three reports, which leaves at most seven for the fifty numbered failures. The
    // count is taken straight after the outer report returns, so the waiting boxes must be shown
    // before that call ends.
    QCOMPARE(answerer.texts.size(), 9);
    QCOMPARE(answerer.texts.at(0), ErrorBox::text(QStringLiteral("first")));
    QCOMPARE(answerer.texts.at(1), ErrorBox::text(QStringLiteral("tick failed")));
    QCOMPARE(answerer.texts.at(2), ErrorBox::text(QStringLiteral("failure 0")));
    QCOMPARE(answerer.texts.count(ErrorBox::text(QStringLiteral("tick failed"))), 1);
    QVERIFY(!openBox());
}

void ErrorBoxTest::abortEndsTheEventLoopsAndSilencesLaterReports() {
    // Runs last: after Abort the application is on its way out.
    QTimer::singleShot(0, [] { ErrorBox::report(QStringLiteral("broken")); });
    BoxAnswerer answerer([](QMessageBox *box) {
        // Reported while the box is open, so it has to wait; Abort must drop it, which the single
        // collected text confirms.
        ErrorBox::report(QStringLiteral("queued behind the box"));
        buttonNamed(box, QStringLiteral("&Abort"))->click();
        return false;
    });
    // The timer fires only inside this loop, so the answerer is in place before the box opens.
    // Abort has to end both the box's loop and this one, or the call would not return.
    QCOMPARE(QApplication::exec(), 0);
    QCOMPARE(answerer.texts.size(), 1);
    ErrorBox::report(QStringLiteral("after abort"));
    QVERIFY(!openBox());
}

QTEST_MAIN(ErrorBoxTest)
#include "tst_error_box.moc"
