// A recording that fills the sample store: the store keeps what it holds, the readout goes on, the user is told once
// without being stopped by a modal box, and Clear makes room again.
#include "app_windows.h"
#include "port_feed.h"
#include "port_session.h"
#include "pty_device.h"
#include "tick_timer.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QSlider>
#include <QTimer>

namespace {

QList<QMessageBox *> openNotices() {
    QList<QMessageBox *> notices;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(window); box && box->isVisible())
            notices.append(box);
    }
    return notices;
}

} // namespace

class StoreFullTest : public QObject {
    Q_OBJECT
private slots:
    void fullStoreKeepsItsSamplesAndTheReadoutGoesOn();
};

void StoreFullTest::fullStoreKeepsItsSamplesAndTheReadoutGoesOn() {
    constexpr qint32 capacity = RecordingState::capacity;
    PtyDevice device;
    QVERIFY(device.isValid());
    AppWindows windows;
    windows.in1<QSlider>("TrackBar1")->setValue(1);
    QCOMPARE(runPortCommand(windows, device.path()), QStringList());
    auto *distance = windows.in1<QLineEdit>("Edit5");
    auto *deviceTime = windows.in1<QLineEdit>("Edit8");

    // Skip the first 9,998,999 samples: the count stands just below capacity, with the chart's x counter beside it.
    auto &state = const_cast<RecordingState &>(windows.form1.recording());
    state.T1 = capacity - 1;
    state.XX = capacity - 1;
    const qsizetype points = Form2->Chart1LineSeries1->count();

    sendPaced(device, deviceFrame(601, 9000));
    QTRY_COMPARE(state.T1, capacity);
    QCOMPARE(state.TIME[capacity], 9000);
    QCOMPARE(state.PERIODARRAY[capacity], 601);
    QVERIFY(openNotices().isEmpty());

    // Sample 9,999,001 and the ones after it: shown, not stored, and the notice comes once.
    for (int extra : {602, 603, 604}) {
        sendPaced(device, deviceFrame(extra, 9000 + extra));
        QTRY_COMPARE(distance->text(), QString::number(extra));
        QCOMPARE(deviceTime->text(), QString::number(9000 + extra));
        QCOMPARE(state.T1, capacity);
        QCOMPARE(state.XX, capacity);
        QCOMPARE(state.TIME[capacity], 9000);
        QCOMPARE(state.PERIODARRAY[capacity], 601);
        QCOMPARE(openNotices().size(), 1);
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(windows.in1<TickTimer>("Timer1")->isActive());
    }
    QCOMPARE(Form2->Chart1LineSeries1->count(), points + 1);
    QVERIFY(openNotices().constFirst()->text().contains(QString::number(capacity)));

    // Dismissed, the notice stays away for the rest of this recording.
    openNotices().constFirst()->button(QMessageBox::Ok)->click();
    QTRY_VERIFY(openNotices().isEmpty());
    sendPaced(device, deviceFrame(605, 9605));
    QTRY_COMPARE(distance->text(), QStringLiteral("605"));
    QVERIFY(openNotices().isEmpty());

    // Clear starts a new recording with the whole store free.
    windows.in1<QPushButton>("Button5")->click();
    sendPaced(device, deviceFrame(606, 9606));
    QTRY_COMPARE(state.T1, 1);
    QCOMPARE(state.PERIODARRAY[1], 606);
    QCOMPARE(state.TIME[1], 9606);
    QVERIFY(openNotices().isEmpty());
}

QTEST_MAIN(StoreFullTest)
#include "tst_fault_store_full.moc"
