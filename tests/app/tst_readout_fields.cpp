// The readout fields at a 1 ms period: a burst of frames within a screen refresh ends with the newest sample and the
// newest chunk on the screen, written once per take (a refresh, at most thirty a second) instead of once per frame,
// and a field whose text stays the same is left as the user has it.
#include "byte_feed.h"
#include "readout_fields.h"
#include "recording_feed.h"
#include "recording_session.h"
#include "recording_state.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>

class ReadoutFieldsTest : public QObject {
    Q_OBJECT
private slots:
    void burstEndsWithNewestAndLeavesUnchangedFields();
    void openedFileShowsItsLastSampleWhole();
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
    QTemporaryDir recovery;
    RecordingSession session({.recoveryFolder = recovery.path(), .periodMs = 1});
    RecordingFeed feed(session, &window);
    QObject::connect(&feed, &RecordingFeed::readoutTaken, &readout, &ReadoutFields::show);
    auto port = std::make_shared<ByteFeed>();
    session.attachSource(port);
    session.start();
    window.show();
    // Hidden, as the raw-text field is until the user shows it; it follows the chunks all the same.
    fields.rawText->hide();
    // The user has selected the hours, which the burst leaves as they are.
    fields.hours->selectAll();
    QSignalSpy distanceWrites(fields.distance, &QLineEdit::textChanged);

    // Samples across a minute's end, their texts with leading zeros, and last a chunk that is not accepted, each read
    // by a poll of its own.
    constexpr int frames = 100;
    QElapsedTimer burst;
    burst.start();
    for (int frame = 1; frame < frames; ++frame) {
        port->put("YY" + QByteArray::number(100 + frame) + "T00" + QByteArray::number(59'000 + 20 * frame) + 'E');
        session.pollForTesting();
        QCoreApplication::processEvents();
    }
    port->put("YY5T456E");
    session.pollForTesting();
    const qint64 burstMs = burst.elapsed();

    QTRY_COMPARE(fields.rawText->text(), QStringLiteral("YY5T456E"));
    QCOMPARE(fields.distance->text(), QStringLiteral("199"));
    QCOMPARE(fields.deviceTime->text(), QStringLiteral("0060980"));
    QCOMPARE(fields.minutes->text(), QStringLiteral("01"));
    QCOMPARE(fields.seconds->text(), QStringLiteral("00"));
    QCOMPARE(fields.milliseconds->text(), QStringLiteral("980"));
    QCOMPARE(fields.hours->text(), QStringLiteral("00"));
    QCOMPARE(fields.hours->selectedText(), QStringLiteral("00"));
    // The first frame's sample at once, then one per take that passed during the burst, then the newest: a take waits
    // for the screen's refresh, and for a thirtieth of a second.
    const double refreshHz = window.screen()->refreshRate() > 1 ? window.screen()->refreshRate() : 60;
    const qint64 takeMs = std::max(qint64(1000 / refreshHz), qint64(1000 / 30));
    QVERIFY2(distanceWrites.count() <= burstMs / takeMs + 2,
             qPrintable(QStringLiteral("%1 writes in %2 ms").arg(distanceWrites.count()).arg(burstMs)));
}

// The last sample of an opened file may hold what no device sends: a negative device time, hundreds of hours, a
// distance of ten digits. The fields show it as it is, in their designed sizes, and go back to their designed fonts.
void ReadoutFieldsTest::openedFileShowsItsLastSampleWhole() {
    QWidget window;
    const auto field = [&](QRect geometry, int pixels) {
        auto *edit = new QLineEdit(QStringLiteral("00"), &window);
        edit->setGeometry(geometry);
        QFont font = edit->font();
        font.setPixelSize(pixels);
        edit->setFont(font);
        return edit;
    };
    // The main window's designed boxes and fonts.
    const ReadoutFields::Fields fields{.hours = field({275, 175, 48, 53}, 32),
                                       .minutes = field({331, 175, 40, 53}, 32),
                                       .seconds = field({379, 175, 48, 53}, 32),
                                       .milliseconds = field({435, 191, 48, 33}, 19),
                                       .distance = field({277, 248, 291, 94}, 64),
                                       .deviceTime = field({496, 197, 117, 21}, 11),
                                       .rawText = field({1040, 440, 181, 21}, 11)};
    ReadoutFields readout(fields, &window);
    window.resize(1221, 465);
    window.show();
    const QList<QLineEdit *> shown{fields.hours,        fields.minutes,  fields.seconds,
                                   fields.milliseconds, fields.distance, fields.deviceTime};
    const auto show = [&](qint32 deviceTime, const QByteArray &distance) {
        RecordingState state;
        state.CZAS = deviceTime;
        state.TIME1 = QByteArray::number(deviceTime);
        state.PERIOD = distance;
        state.ODCZYT = "YY" + distance + 'T' + state.TIME1 + 'E';
        state.splitDeviceTime();
        LiveReadout noted;
        noted.noteRead(state, true);
        readout.show(noted.take());
        QCOMPARE(fields.deviceTime->text(), QString::fromLatin1(state.TIME1));
    };
    const auto texts = [&] {
        QStringList all;
        for (QLineEdit *edit : shown)
            all.append(edit->text());
        return all;
    };
    const auto allFit = [&] {
        for (QLineEdit *edit : shown) {
            if (edit->fontMetrics().horizontalAdvance(edit->text()) > edit->contentsRect().width())
                return false;
        }
        return true;
    };

    const auto fonts = [&] {
        QList<int> sizes;
        for (QLineEdit *edit : shown)
            sizes.append(edit->font().pixelSize());
        return sizes;
    };
    // What a device sends, in the fonts the fields have for it (a pixel smaller than designed where the machine's
    // face has wider digits than the one the fields were designed in).
    show(3'723'456, "1084");
    QVERIFY(allFit());
    const QList<int> usual = fonts();

    show(-3'723'456, "2147483647");
    QCOMPARE(texts(), (QStringList{QStringLiteral("-01"), QStringLiteral("02"), QStringLiteral("03"),
                                   QStringLiteral("456"), QStringLiteral("2147483647"), QStringLiteral("-3723456")}));
    QVERIFY(allFit());
    show(-456, "7");
    QCOMPARE(fields.hours->text(), QStringLiteral("-00"));
    show(2'147'483'647, "7");
    QCOMPARE(texts(), (QStringList{QStringLiteral("596"), QStringLiteral("31"), QStringLiteral("23"),
                                   QStringLiteral("647"), QStringLiteral("7"), QStringLiteral("2147483647")}));
    QVERIFY(allFit());
    show(3'723'456, "1084");
    QCOMPARE(fonts(), usual);
}

QTEST_MAIN(ReadoutFieldsTest)
#include "tst_readout_fields.moc"
