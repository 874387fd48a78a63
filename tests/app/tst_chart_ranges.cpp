// What the chart window does with a stretch of a recording leaves the recording alone: a held view stops showing new
// samples but not storing or saving them, and a range saved between the cursors is a file of its own that opens again
// as a recording of just those samples.
#include "app_windows.h"
#include "chart_widget.h"
#include "export_file.h"
#include "file_dialog_keys.h"
#include "modal_driver.h"
#include "running_save.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// A device 10 ms a sample whose distances wander.
std::pair<qint32, qint32> sampleOf(qint32 k) {
    return {5000 + 10 * k, 300 + qint32(quint32(k) * 7919u % 97u)};
}

QByteArray contents(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Names the file in every file dialog and answers a question about unsaved samples with Discard, until it goes: a
// driver left from an earlier test would name its own file, in a folder that is gone.
std::unique_ptr<ModalDriver> answerWith(const QString &path) {
    auto driver = std::make_unique<ModalDriver>([path](QWidget *modal) {
        if (qobject_cast<QFileDialog *>(modal)) {
            typeFileName(modal, path);
        } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            for (QAbstractButton *button : box->buttons()) {
                if (button->text().remove(QLatin1Char('&')) == QLatin1String("Discard"))
                    button->click();
            }
        }
        return true;
    });
    return driver;
}

void showChartWindow(AppWindows &windows) {
    windows.form2.show();
    QVERIFY(QTest::qWaitForWindowExposed(&windows.form2));
}

// The series' index of a stored sample.
qsizetype indexOf(const ChartSeries *series, qint32 sample) {
    for (qsizetype i = 0; i < series->count(); ++i) {
        const std::optional<ChartSeries::StoredSample> stored = series->storedSample(i);
        if (stored && stored->sample == sample)
            return i;
    }
    return -1;
}

} // namespace

class ChartRangesTest : public QObject {
    Q_OBJECT
private slots:
    void holdingLeavesTheRecordingAsItIs();
    void savedRangeOpensAgain();
};

void ChartRangesTest::holdingLeavesTheRecordingAsItIs() {
    AppWindows windows;
    showChartWindow(windows);
    LineSeries *series = windows.form2.Chart1LineSeries1;
    windows.form1.storeSamples(100, sampleOf);
    // After the chart's two seed points.
    QTRY_COMPARE(series->count(), 102);

    auto *hold = windows.form2.findChild<QAction *>(QStringLiteral("HoldView"));
    QVERIFY(hold && hold->isCheckable());
    QCOMPARE(hold->shortcut(), QKeySequence(Qt::Key_H));
    hold->trigger();
    windows.form1.storeSamples(50, [](qint32 k) { return sampleOf(100 + k); });
    auto *mark = windows.form2.findChild<QLabel *>(QStringLiteral("HeldMark"));
    QTRY_VERIFY2(mark->isVisible() && mark->text().contains(QLatin1String("50 samples arrived since")),
                 qPrintable(mark->text()));
    auto *integrity = windows.form2.findChild<QLabel *>(QStringLiteral("IntegrityLine"));
    QTRY_VERIFY2(integrity->text().startsWith(QLatin1String("150 samples")), qPrintable(integrity->text()));
    QCOMPARE(series->count(), 102);

    // Every sample is stored, and saved, as if nothing were held.
    const RecordingView held = windows.form1.recording();
    QCOMPARE(held.T1, 150);
    for (qint32 k = 0; k < 150; ++k) {
        QCOMPARE(held.TIME[k + 1], sampleOf(k).first);
        QCOMPARE(held.PERIODARRAY[k + 1], sampleOf(k).second);
    }
    QTemporaryDir dir;
    const QString saved = dir.filePath(QStringLiteral("held.csv"));
    const auto answers = answerWith(saved);
    windows.form1.findChild<QPushButton *>(QStringLiteral("Button2"))->click();
    waitForSaveEnd(windows);
    const RecordingView state = windows.form1.recording();
    const QString expected = dir.filePath(QStringLiteral("expected.csv"));
    QVERIFY(
        writeMeasurementFile(expected, state.startTime(), state.saveTime, state.storedTimes(), state.storedDistances())
            .ok());
    QCOMPARE(contents(saved), contents(expected));
    QVERIFY(!state.unsaved);

    // Released, the view catches up and follows again.
    hold->trigger();
    QTRY_COMPARE(series->count(), 152);
    QVERIFY(!mark->isVisible());
    windows.form1.storeSamples(1, [](qint32) { return sampleOf(150); });
    QTRY_COMPARE(series->count(), 153);
}

void ChartRangesTest::savedRangeOpensAgain() {
    AppWindows windows;
    showChartWindow(windows);
    LineSeries *series = windows.form2.Chart1LineSeries1;
    windows.form1.storeSamples(300, sampleOf);
    QTRY_COMPARE(series->count(), 302);
    auto *chart = windows.form2.findChild<ChartWidget *>(QStringLiteral("Chart1"));
    chart->placeCursor(ChartWidget::CursorName::B, ChartWidget::StoredPoint{series, indexOf(series, 101)});
    chart->placeCursor(ChartWidget::CursorName::A, ChartWidget::StoredPoint{series, indexOf(series, 200)});
    auto *statistics = windows.form2.findChild<QLabel *>(QStringLiteral("StatisticsLine"));
    QVERIFY2(statistics->text().startsWith(QLatin1String("From A to B: 100 samples")), qPrintable(statistics->text()));

    QTemporaryDir dir;
    const QString range = dir.filePath(QStringLiteral("range.csv"));
    const auto answers = answerWith(range);
    windows.form2.findChild<QAction *>(QStringLiteral("SaveRange"))->trigger();
    waitForSaveEnd(windows);
    const RecordingView recorded = windows.form1.recording();
    // Saving a range saves nothing of the recording.
    QVERIFY(recorded.unsaved);
    QVERIFY(contents(range).contains("\r\n1; 6000;"));

    windows.form1.findChild<QAction *>(QStringLiteral("MenuItem12"))->trigger();
    QTRY_VERIFY(!windows.form1.findChild<QDialog *>(QStringLiteral("OpenProgressDialog")) &&
                windows.form1.recording().number != recorded.number);
    const RecordingView opened = windows.form1.recording();
    QCOMPARE(opened.T1, 100);
    for (qint32 k = 1; k <= 100; ++k) {
        QCOMPARE(opened.TIME[k], recorded.TIME[100 + k]);
        QCOMPARE(opened.PERIODARRAY[k], recorded.PERIODARRAY[100 + k]);
    }
    QCOMPARE(opened.startTime().hour, recorded.startTime().hour);
    QCOMPARE(opened.startTime().minute, recorded.startTime().minute);
    QCOMPARE(opened.startTime().second, recorded.startTime().second);
    QCOMPARE(opened.startTime().hundredths, recorded.startTime().hundredths);
    // The opened file is shown whole, without the cursors of the recording it replaced.
    QTRY_COMPARE(series->count(), 100);
    QVERIFY(!chart->placedCursor(ChartWidget::CursorName::A) && !chart->placedCursor(ChartWidget::CursorName::B));
    QVERIFY(!chart->isZoomed());
    QTRY_VERIFY2(statistics->text().startsWith(QLatin1String("In view: 100 samples")), qPrintable(statistics->text()));
}

QTEST_MAIN(ChartRangesTest)
#include "tst_chart_ranges.moc"
