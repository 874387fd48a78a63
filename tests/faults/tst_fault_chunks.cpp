// What the line can throw at a running recording: noise, NUL bytes, a chunk as large as the port holds, thousands of
// frames at once, frames cut anywhere by the pace of the line. The program must take at most the first frame of a
// chunk, never a wrong one, join a frame that two reads cut apart, and carry on.
#include "app_windows.h"
#include "port_feed.h"
#include "port_session.h"
#include "pty_device.h"
#include "tserialport.h"

#include <QLineEdit>
#include <QSlider>
#include <QTimer>

class ChunkFaultsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void oneChunk_data();
    void oneChunk();
    void frameSplitAcrossTicks_data();
    void frameSplitAcrossTicks();
    void everyFrameOnAPacedLineIsStored();
    void begunFrameLastsAsLongAsTheConnection();

private:
    RecordingView recording() const { return m_windows->form1.recording(); }
    QString rawText() const { return m_windows->in1<QLineEdit>("Edit6")->text(); }
    bool recordingRuns() const { return m_windows->recording(); }
    QPushButton *toggle() const { return m_windows->in1<QPushButton>("Button3"); }
    TSerialPort *serialPort() const { return m_windows->form1.findChild<TSerialPort *>(QStringLiteral("SerialPort1")); }
    // The recording runs, no box is open, and the next frame becomes the next sample.
    void verifyRecordingGoesOn();

    std::unique_ptr<PtyDevice> m_device;
    std::unique_ptr<AppWindows> m_windows;
};

void ChunkFaultsTest::init() {
    m_device = std::make_unique<PtyDevice>();
    QVERIFY(m_device->isValid());
    m_windows = std::make_unique<AppWindows>();
    m_windows->in1<QSlider>("TrackBar1")->setValue(1);
    QCOMPARE(runPortCommand(*m_windows, m_device->path()), QStringList());
    QVERIFY(recordingRuns());
}

void ChunkFaultsTest::cleanup() {
    m_windows.reset();
    m_device.reset();
}

void ChunkFaultsTest::verifyRecordingGoesOn() {
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(serialPort()->Active());
    QVERIFY(recordingRuns());
    const qint32 before = recording().T1;
    QCOMPARE(sendPaced(*m_device, deviceFrame(77, 88888)), deviceFrame(77, 88888).size());
    QTRY_COMPARE(recording().T1, before + 1);
    QCOMPARE(recording().PERIODARRAY[before + 1], 77);
    QCOMPARE(recording().TIME[before + 1], 88888);
}

void ChunkFaultsTest::oneChunk_data() {
    QTest::addColumn<QByteArray>("chunk");
    QTest::addColumn<int>("samples");
    QTest::addColumn<int>("time");
    QTest::addColumn<int>("distance");

    const QByteArray nul(3, '\0');
    const QByteArray first = deviceFrame(123, 4567);
    constexpr int atLeastOne = -1;
    QTest::newRow("line noise") << lineNoise(64 * 1024, 1) << 0 << 0 << 0;
    QTest::newRow("NUL bytes") << QByteArray(4096, '\0') << 0 << 0 << 0;
    QTest::newRow("frame between NUL bytes") << nul + first + nul << 1 << 4567 << 123;
    QTest::newRow("noise, then a frame") << lineNoise(1000, 2) + first << 1 << 4567 << 123;
    // Any bytes hold markers, and now and then a frame the rules accept.
    QTest::newRow("frame, then any bytes up to all the port holds")
        << first + anyBytes(TSerialPort::ReadBufferBytes - first.size(), 3) << atLeastOne << 4567 << 123;
    // Frames a millisecond apart by the device's clock, at a 1 ms period: every one is kept, however the reads cut
    // them.
    QTest::newRow("10000 frames at once") << frameRun(10000) << 10000 << 1000 << 100;
}

void ChunkFaultsTest::oneChunk() {
    QFETCH(QByteArray, chunk);
    QFETCH(int, samples);
    QFETCH(int, distance);

    // As fast as the line takes them: the reads take what has arrived, whatever it is.
    for (qsizetype sent = 0; sent < chunk.size();) {
        sent += m_device->write(chunk.sliced(sent));
        QTest::qWait(1);
    }
    QTRY_COMPARE(serialPort()->bytesWaiting(), 0);
    passTicks(*m_windows, 5);

    if (samples >= 0) {
        QCOMPARE(recording().T1, samples);
    } else {
        QVERIFY(recording().T1 >= 1);
    }
    QCOMPARE(recording().XX, recording().T1);
    if (recording().T1 > 0) {
        QTEST(recording().TIME[1], "time");
        QCOMPARE(recording().PERIODARRAY[1], distance);
    }
    if (samples > 1) {
        for (qint32 k = 1; k <= samples; ++k)
            QCOMPARE(recording().TIME[k], 999 + k);
    }
    verifyRecordingGoesOn();
}

void ChunkFaultsTest::frameSplitAcrossTicks_data() {
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("tail");

    const QByteArray frame = deviceFrame(123, 4567);
    for (int cut = 1; cut < frame.size(); ++cut) {
        QTest::addRow("after %s", frame.first(cut).constData()) << frame.first(cut) << frame.sliced(cut);
    }
}

void ChunkFaultsTest::frameSplitAcrossTicks() {
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, tail);

    m_device->write(head);
    QTRY_COMPARE(rawText(), QString::fromLatin1(head));
    QCOMPARE(recording().T1, 0);
    m_device->write(tail);

    // The head was kept for the tick that read the tail: the frame is stored once, and the raw text is what was parsed.
    QTRY_COMPARE(recording().T1, 1);
    QTRY_COMPARE(rawText(), QString::fromLatin1(head + tail));
    QCOMPARE(recording().TIME[1], 4567);
    QCOMPARE(recording().PERIODARRAY[1], 123);
    verifyRecordingGoesOn();
}

// One frame on the line at a time, with noise after it, each byte in its own time: reads cut the frames wherever
// the ticks fall, and every frame must still arrive whole in the store.
void ChunkFaultsTest::everyFrameOnAPacedLineIsStored() {
    QList<qint32> sent;
    for (int i = 0; i < 40; ++i) {
        const QByteArray frame = deviceFrame(100 + i, 5000 + 7 * i);
        const QByteArray noise = i % 3 == 0 ? QByteArray(i % 4 + 1, '\0') : lineNoise(i % 5, quint32(i));
        QCOMPARE(sendPaced(*m_device, frame + noise), frame.size() + noise.size());
        sent.append(100 + i);
        QTRY_COMPARE(recording().T1, sent.size());
    }
    QList<qint32> stored;
    for (qint32 k = 1; k <= recording().T1; ++k) {
        stored.append(recording().PERIODARRAY[k]);
        QCOMPARE(recording().TIME[k], 5000 + 7 * (k - 1));
    }
    QCOMPARE(stored, sent);
}

// A frame begun before Stop and Start is older than the new recording: its tail is passed over, as no rejected read,
// and the first frame after Start is the first sample. A port opened again starts a new stream, in which the tail of
// an old frame is no frame at all.
void ChunkFaultsTest::begunFrameLastsAsLongAsTheConnection() {
    m_device->write("YY123T45");
    QTRY_COMPARE(rawText(), QStringLiteral("YY123T45"));
    toggle()->click();
    QVERIFY(deliverUnread(*m_device, *serialPort(), "67"));
    toggle()->click();
    QVERIFY(recordingRuns());
    m_device->write("8E");
    QTRY_COMPARE(rawText(), QStringLiteral("8E"));
    QCOMPARE(sendPaced(*m_device, deviceFrame(124, 4600)), deviceFrame(124, 4600).size());
    QTRY_COMPARE(recording().T1, 1);
    QCOMPARE(recording().TIME[1], 4600);
    QCOMPARE(recording().PERIODARRAY[1], 124);
    QCOMPARE(recording().integrity.rejectedReads, 0);

    m_device->write("YY124T46");
    QTRY_COMPARE(rawText(), QStringLiteral("YY124T46"));
    QCOMPARE(runPortCommand(*m_windows, m_device->path()), QStringList());
    m_device->write("00E");
    QTRY_COMPARE(rawText(), QStringLiteral("00E"));
    QCOMPARE(recording().T1, 1);
    verifyRecordingGoesOn();
}

QTEST_MAIN(ChunkFaultsTest)
#include "tst_fault_chunks.moc"
