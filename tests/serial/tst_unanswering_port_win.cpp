// A port whose driver never answers gives the open error within a bound, however often it is tried, and the
// user-interface thread goes on. Under Wine such a port is COM1 on a serial device node with nothing behind it: Wine
// waits there inside the call that should only start waiting for a received character.
#include "command_error.h"
#include "tserialport.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

namespace {

// The port's own bound is five seconds; a try that takes longer than this waited without one.
constexpr qint64 longestTryMs = 10'000;

} // namespace

class UnansweringPortTest : public QObject {
    Q_OBJECT
private slots:
    void openGivesTheOpenError();
};

void UnansweringPortTest::openGivesTheOpenError() {
    const QString device = qEnvironmentVariable("LOGGER_UNANSWERING_PORT");
    if (device.isEmpty())
        QSKIP("no port that never answers is named in LOGGER_UNANSWERING_PORT");
    TSerialPort port;
    port.Device = device;
    // The second try finds the first one's call still waiting on the driver.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        QElapsedTimer clock;
        clock.start();
        QString message;
        try {
            port.Open();
        } catch (const CommandError &error) {
            message = error.message();
        }
        QCOMPARE(message, QStringLiteral("Could not open device \\\\.\\") + device);
        QVERIFY2(clock.elapsed() < longestTryMs,
                 qPrintable(QStringLiteral("try %1 took %2 ms").arg(attempt).arg(clock.elapsed())));
        QVERIFY(!port.Active());
    }
    bool ticked = false;
    QTimer::singleShot(0, this, [&ticked] { ticked = true; });
    QTRY_VERIFY(ticked);
}

QTEST_MAIN(UnansweringPortTest)
#include "tst_unanswering_port_win.moc"
