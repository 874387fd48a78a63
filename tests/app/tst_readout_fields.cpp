// The readout fields at a 1 ms period: a burst of ticks within a screen refresh ends with the newest sample and the
// newest chunk on the screen, written once per refresh instead of once per tick, and a field whose text stays the same
// is left as the user has it.
#include "readout_fields.h"
#include "recording_state.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

class ReadoutFieldsTest : public QObject {
    Q_OBJECT
private slots:
    void burstEndsWithNewestAndLeavesUnchangedFields();
};

void ReadoutFieldsTest::burstEndsWithNewestAndLeavesUnchangedFields() {
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    const auto field = [&](const char *text) {
        auto *edit = new QLineEdit(QLatin1String(text), &window);
        layout->addWidget(edit);
        return edit;
    };
    const ReadoutFields::Fields fields{.hours = field("00"),
                                       .minutes = field("00"),
                                       .seconds = field("00"),
                                       .milliseconds = field("00"),
                                       .distance = field("00"),
                                       .deviceTime = field("0"),
                                       .rawText = field("----")};
    ReadoutFields readout(fields, &window);
    window.show();
    // Hidden, as the raw-text field is until the user shows it; it follows the chunks all the same.
    fields.rawText->hide();
    // The user has selected the hours, which the burst leaves as they are.
    fields.hours->selectAll();
    QSignalSpy distanceWrites(fields.distance, &QLineEdit::textChanged);

    // Samples across a minute's end, their texts with leading zeros, and last a chunk that is not accepted.
    RecordingState state;
    constexpr int ticks = 100;
    QElapsedTimer burst;
    burst.start();
    for (int tick = 1; tick < ticks; ++tick) {
        state.PERIOD = QByteArray::number(100 + tick);
        state.CZAS = 59'000 + 20 * tick;
        state.TIME1 = "00" + QByteArray::number(state.CZAS);
        state.ODCZYT = "YY" + state.PERIOD + 'T' + state.TIME1 + 'E';
        state.splitDeviceTime();
        readout.noteRead(state, true);
    }
    state.ODCZYT = "YY5T456E";
    readout.noteRead(state, false);
    const qint64 burstMs = burst.elapsed();

    QTRY_COMPARE(fields.rawText->text(), QStringLiteral("YY5T456E"));
    QCOMPARE(fields.distance->text(), QStringLiteral("199"));
    QCOMPARE(fields.deviceTime->text(), QStringLiteral("0060980"));
    QCOMPARE(fields.minutes->text(), QStringLiteral("01"));
    QCOMPARE(fields.seconds->text(), QStringLiteral("00"));
    QCOMPARE(fields.milliseconds->text(), QStringLiteral("980"));
    QCOMPARE(fields.hours->text(), QStringLiteral("00"));
    QCOMPARE(fields.hours->selectedText(), QStringLiteral("00"));
    // The first tick's sample at once, then one per refresh that passed during the burst, then the newest.
    const double refreshHz = window.screen()->refreshRate() > 1 ? window.screen()->refreshRate() : 60;
    const qint64 refreshMs = qint64(1000 / refreshHz);
    QVERIFY2(distanceWrites.count() <= burstMs / refreshMs + 2,
             qPrintable(QStringLiteral("%1 writes in %2 ms").arg(distanceWrites.count()).arg(burstMs)));
}

QTEST_MAIN(ReadoutFieldsTest)
#include "tst_readout_fields.moc"
