// A recording that fills the sample store: the store keeps what it holds, the readout goes on, the user is told once
// without being stopped by a modal box, and Clear makes room again.
#include "app_windows.h"
#include "port_feed.h"
#include "port_session.h"
#include "pty_device.h"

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
    // A store of a few samples fills up as the program's 9,999,000 do.
    constexpr qint32 capacity = 3;
    PtyDevice device;
    QVERIFY(device.isValid());
    AppWindows windows(capacity);
    windows.in1<QSlider>("TrackBar1")->setValue(1);
    QCOMPARE(runPortCommand(windows, device.path()), QStringList());
    auto *distance = windows.in1<QLineEdit>("Edit5");
    auto *deviceTime = windows.in1<QLineEdit>("Edit8");

    const auto state = [&] { return windows.form1.recording(); };
    const qsizetype points = Form2->Chart1LineSeries1->count();
    for (qint32 k = 1; k < capacity; ++k) {
        sendPaced(device, deviceFrame(500 + k, 8000 + k));
        QTRY_COMPARE(state().T1, k);
    }
    sendPaced(device, deviceFrame(601, 9000));
    QTRY_COMPARE(state().T1, capacity);
    QCOMPARE(state().TIME[capacity], 9000);
    QCOMPARE(state().PERIODARRAY[capacity], 601);
    QVERIFY(openNotices().isEmpty());

    // The samples after the last the store holds: shown, not stored, and the notice comes once.
    for (int extra : {602, 603, 604}) {
        sendPaced(device, deviceFrame(extra, 9000 + extra));
        QTRY_COMPARE(distance->text(), QString::number(extra));
        QCOMPARE(deviceTime->text(), QString::number(9000 + extra));
        QCOMPARE(state().T1, capacity);
        QCOMPARE(state().XX, capacity);
        QCOMPARE(state().TIME[capacity], 9000);
        QCOMPARE(state().PERIODARRAY[capacity], 601);
        QCOMPARE(openNotices().size(), 1);
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(windows.recording());
    }
    QTRY_COMPARE(Form2->Chart1LineSeries1->count(), points + capacity);
    QVERIFY(openNotices().constFirst()->text().contains(QStringLiteral("holds %1 samples").arg(capacity)));

    // Dismissed, the notice stays away for the rest of this recording.
    openNotices().constFirst()->button(QMessageBox::Ok)->click();
    QTRY_VERIFY(openNotices().isEmpty());
    sendPaced(device, deviceFrame(605, 9605));
    QTRY_COMPARE(distance->text(), QStringLiteral("605"));
    QVERIFY(openNotices().isEmpty());

    // Clear starts a new recording with the whole store free.
    windows.in1<QPushButton>("Button5")->click();
    sendPaced(device, deviceFrame(606, 9606));
    QTRY_COMPARE(state().T1, 1);
    QCOMPARE(state().PERIODARRAY[1], 606);
    QCOMPARE(state().TIME[1], 9606);
    QVERIFY(openNotices().isEmpty());
}

QTEST_MAIN(StoreFullTest)
#include "tst_fault_store_full.moc"
