#include "repaint_throttle.h"

#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Notes the text a line edit shows each time it is painted.
class PaintedTexts : public QObject {
public:
    QStringList texts;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint)
            texts.append(static_cast<QLineEdit *>(watched)->text());
        return false;
    }
};

void runEventsFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

class RepaintThrottleTest : public QObject {
    Q_OBJECT
private slots:
    void textsChangeAtOnceAndTheLastIsPainted();
};

// A field written every millisecond: its text is exact at once, it is painted far less often than it changes, and
// the picture catches up with the last change.
void RepaintThrottleTest::textsChangeAtOnceAndTheLastIsPainted() {
    QWidget window;
    auto *field = new QLineEdit(&window);
    // A blinking cursor would repaint the field by itself.
    field->setFocusPolicy(Qt::NoFocus);
    (new QVBoxLayout(&window))->addWidget(field);
    new RepaintThrottle(&window);
    PaintedTexts painted;
    field->installEventFilter(&painted);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(!painted.texts.isEmpty());
    painted.texts.clear();

    constexpr int changes = 200;
    for (int i = 1; i <= changes; ++i) {
        field->setText(QString::number(i));
        QCOMPARE(field->text(), QString::number(i));
        runEventsFor(1);
    }
    QTRY_COMPARE(painted.texts.value(painted.texts.size() - 1), QString::number(changes));
    QVERIFY2(painted.texts.size() < changes / 4, qPrintable(QString::number(painted.texts.size())));
}

QTEST_MAIN(RepaintThrottleTest)
#include "tst_repaint_throttle.moc"
