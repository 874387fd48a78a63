#include "repaint_throttle.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QScreen>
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

// A field written every millisecond: its text is exact at once, it is painted at most once a screen refresh, and the
// picture catches up with the last change.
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

    // The bound is reckoned from the time the changes took, not from their number: on a busy machine a 1 ms wait may
    // last a whole refresh, and then every change may rightly be painted.
    constexpr int changes = 200;
    QElapsedTimer changing;
    changing.start();
    for (int i = 1; i <= changes; ++i) {
        field->setText(QString::number(i));
        QCOMPARE(field->text(), QString::number(i));
        runEventsFor(1);
    }
    const qint64 changingMs = changing.elapsed();
    QTRY_COMPARE(painted.texts.value(painted.texts.size() - 1), QString::number(changes));
    const double refreshHz = window.screen()->refreshRate() > 1 ? window.screen()->refreshRate() : 60;
    const qint64 refreshMs = qint64(1000 / refreshHz);
    // One paint per whole refresh while the changes went on, the first one, and the one that catches up afterwards.
    const qint64 mostPaints = changingMs / refreshMs + 2;
    QVERIFY2(painted.texts.size() <= mostPaints,
             qPrintable(QStringLiteral("%1 paints in %2 ms").arg(painted.texts.size()).arg(changingMs)));
}

QTEST_MAIN(RepaintThrottleTest)
#include "tst_repaint_throttle.moc"
