// distance-capture as a service or a script runs it: the device simulator on a pseudo-terminal, the recorder started
// with its options, and the files it leaves checked against the frames the simulator sent.
#include "measurement_reader.h"
#include "recovery_folder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>

namespace {

constexpr int waitMs = 30000;

using Samples = QList<QPair<qint32, qint32>>;

// The simulator, its port, and the frames it logged.
class Simulator {
public:
    Simulator(const QTemporaryDir &dir, const QStringList &options) : m_log(dir.filePath(QStringLiteral("sent.log"))) {
        m_process.start(QStringLiteral(SIM_PATH), options + QStringList{QStringLiteral("--log"), m_log});
        if (m_process.waitForReadyRead(waitMs))
            m_port = QString::fromLocal8Bit(m_process.readLine()).trimmed();
    }
    ~Simulator() { end(); }
    // Its log is whole only once it has ended.
    void end() {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished();
    }
    QString port() const { return m_port; }
    bool finished(int ms = waitMs) { return m_process.waitForFinished(ms); }
    Samples sent() const {
        Samples frames;
        QFile log(m_log);
        if (!log.open(QIODevice::ReadOnly))
            return frames;
        static const QRegularExpression frame(QStringLiteral("^YY(\\d+)T(\\d+)E$"));
        for (const QByteArray &line : log.readAll().split('\n')) {
            const QRegularExpressionMatch m = frame.match(QString::fromLatin1(line.trimmed()));
            if (m.hasMatch())
                frames.append({m.captured(2).toInt(), m.captured(1).toInt()});
        }
        return frames;
    }

private:
    QString m_log;
    QProcess m_process;
    QString m_port;
};

struct Run {
    int exitCode = -1;
    QString errors;
    QString output;
};

QProcess *startCapture(const QStringList &arguments) {
    auto *process = new QProcess;
    process->start(QStringLiteral(CAPTURE_PATH), arguments);
    return process;
}

Run finish(QProcess *process, int ms = waitMs) {
    const std::unique_ptr<QProcess> owned(process);
    if (!process->waitForFinished(ms)) {
        process->kill();
        process->waitForFinished();
        return {-1, QString::fromLocal8Bit(process->readAllStandardError()), {}};
    }
    return {process->exitCode(), QString::fromLocal8Bit(process->readAllStandardError()),
            QString::fromLocal8Bit(process->readAllStandardOutput())};
}

Run capture(const QStringList &arguments) {
    return finish(startCapture(arguments));
}

// The rows of the measurement files in `dir` matching `filter`, part after part in the order of their names, and
// each part's row count; an unreadable part fails the test.
Samples rowsOf(const QString &dir, const QString &filter, QList<qint32> *partRows = nullptr) {
    Samples rows;
    const QStringList parts = QDir(dir).entryList({filter}, QDir::Files, QDir::Name);
    for (const QString &part : parts) {
        const MeasurementReadResult read = readMeasurementFile(QDir(dir).filePath(part));
        if (!read.ok()) {
            qWarning("%s: %s", qPrintable(part), qPrintable(read.message));
            return {};
        }
        for (qint32 k = 1; k <= read.rows; ++k)
            rows.append({read.samples->times(k, 1)[0], read.samples->distances(k, 1)[0]});
        if (partRows)
            partRows->append(read.rows);
    }
    return rows;
}

// `rows` are consecutive frames of `sent`, from the first.
bool consecutiveFromFirst(const Samples &rows, const Samples &sent) {
    return !rows.isEmpty() && rows.size() <= sent.size() && sent.mid(0, rows.size()) == rows;
}

} // namespace

class CaptureTest : public QObject {
    Q_OBJECT
private slots:
    void everyFrameInOrderAcrossSplits();
    void unplugAndReturnInOnePart();
    void terminationCompletesThePart();
    void killedCaptureIsRecovered();
    void refusals_data();
    void refusals();
};

// Frames cut across two writes, on a fast line: every frame once, in order, each part of the rows asked for, each part
// a file the window opens.
void CaptureTest::everyFrameInOrderAcrossSplits() {
    QTemporaryDir dir;
    Simulator sim(dir,
                  {QStringLiteral("--rate"), QStringLiteral("2000"), QStringLiteral("--baud"), QStringLiteral("921600"),
                   QStringLiteral("--split"), QStringLiteral("--count"), QStringLiteral("2500")});
    QVERIFY(!sim.port().isEmpty());
    const Run run = capture({QStringLiteral("--port"), sim.port(), QStringLiteral("--split-rows"),
                             QStringLiteral("1000"), QStringLiteral("--count"), QStringLiteral("2500"),
                             QStringLiteral("--out"), dir.filePath(QStringLiteral("part-%n.csv"))});
    QCOMPARE(run.exitCode, 0);
    QList<qint32> partRows;
    const Samples rows = rowsOf(dir.path(), QStringLiteral("part-*.csv"), &partRows);
    QCOMPARE(partRows, (QList<qint32>{1000, 1000, 500}));
    QCOMPARE(rows, sim.sent());
    // Nothing is left to recover.
    QCOMPARE(recoveryFiles(dir.path(), QStringLiteral(".distance-capture-")), QStringList());
}

// The device goes away and comes back under the same link: the recording goes on in the same part.
void CaptureTest::unplugAndReturnInOnePart() {
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("by-id-sensor"));
    Simulator sim(dir, {QStringLiteral("--rate"), QStringLiteral("200"), QStringLiteral("--count"),
                        QStringLiteral("400"), QStringLiteral("--unplug-after"), QStringLiteral("150"),
                        QStringLiteral("--unplug-ms"), QStringLiteral("600"), QStringLiteral("--link"), link});
    QVERIFY(!sim.port().isEmpty());
    QProcess *process = startCapture(
        {QStringLiteral("--port"), link, QStringLiteral("--out"), dir.filePath(QStringLiteral("run-%n.csv"))});
    QVERIFY(sim.finished());
    // The last frames reach the recorder before it is told to end.
    QTest::qWait(500);
    ::kill(pid_t(process->processId()), SIGTERM);
    const Run run = finish(process);
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.errors.contains(QLatin1String("device lost")) && run.errors.contains(QLatin1String("device back")),
             qPrintable(run.errors));
    QList<qint32> partRows;
    const Samples rows = rowsOf(dir.path(), QStringLiteral("run-*.csv"), &partRows);
    QCOMPARE(partRows.size(), 1);
    QCOMPARE(rows, sim.sent());
}

// SIGTERM: the part so far is complete under its name at once, and the rows are the frames sent up to then.
void CaptureTest::terminationCompletesThePart() {
    QTemporaryDir dir;
    Simulator sim(
        dir, {QStringLiteral("--rate"), QStringLiteral("1000"), QStringLiteral("--baud"), QStringLiteral("921600")});
    QVERIFY(!sim.port().isEmpty());
    QProcess *process = startCapture(
        {QStringLiteral("--port"), sim.port(), QStringLiteral("--out"), dir.filePath(QStringLiteral("term-%n.csv"))});
    QTest::qWait(1500);
    QElapsedTimer ending;
    ending.start();
    ::kill(pid_t(process->processId()), SIGTERM);
    const Run run = finish(process);
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(ending.elapsed() < 5000, qPrintable(QString::number(ending.elapsed())));
    const Samples rows = rowsOf(dir.path(), QStringLiteral("term-*.csv"));
    QVERIFY(rows.size() > 500);
    QVERIFY(consecutiveFromFirst(rows, sim.sent()));
    QCOMPARE(recoveryFiles(dir.path(), QStringLiteral(".distance-capture-")), QStringList());
}

// SIGKILL: the part's recovery file stays beside the output, and --recover completes it with the frames sent up to
// about the kill.
void CaptureTest::killedCaptureIsRecovered() {
    QTemporaryDir dir;
    Simulator sim(
        dir, {QStringLiteral("--rate"), QStringLiteral("1000"), QStringLiteral("--baud"), QStringLiteral("921600")});
    QVERIFY(!sim.port().isEmpty());
    QProcess *process = startCapture(
        {QStringLiteral("--port"), sim.port(), QStringLiteral("--out"), dir.filePath(QStringLiteral("kill-%n.csv"))});
    QTest::qWait(1500);
    process->kill();
    finish(process);
    QCOMPARE(recoveryFiles(dir.path(), QStringLiteral(".distance-capture-")).size(), 1);
    QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("kill-*.csv")}), QStringList());

    const Run recovered = capture({QStringLiteral("--recover"), dir.path()});
    QCOMPARE(recovered.exitCode, 0);
    QVERIFY2(recovered.errors.contains(QLatin1String("left part completed")), qPrintable(recovered.errors));
    const Samples rows = rowsOf(dir.path(), QStringLiteral("*_recovered.csv"));
    QVERIFY(rows.size() > 500);
    sim.end();
    QVERIFY(consecutiveFromFirst(rows, sim.sent()));
    QCOMPARE(recoveryFiles(dir.path(), QStringLiteral(".distance-capture-")), QStringList());
}

void CaptureTest::refusals_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    const QString port = QStringLiteral("--port");
    QTest::newRow("no port") << QStringList{} << 64 << QStringLiteral("--port is missing");
    QTest::newRow("an option it does not know")
        << QStringList{QStringLiteral("--speed"), QStringLiteral("9600")} << 64 << QStringLiteral("speed");
    QTest::newRow("a bit rate it does not know")
        << QStringList{port, QStringLiteral("/dev/null"), QStringLiteral("--baud"), QStringLiteral("12345")} << 64
        << QStringLiteral("--baud must be one of");
    QTest::newRow("a period out of range")
        << QStringList{port, QStringLiteral("/dev/null"), QStringLiteral("--period"), QStringLiteral("0")} << 64
        << QStringLiteral("--period must be");
    QTest::newRow("a duration that is none")
        << QStringList{port, QStringLiteral("/dev/null"), QStringLiteral("--split-every"), QStringLiteral("1y")} << 64
        << QStringLiteral("--split-every must be");
    QTest::newRow("a colon in the name") << QStringList{port, QStringLiteral("/dev/null"), QStringLiteral("--out"),
                                                        QStringLiteral("run-%H:%M.csv")}
                                         << 64 << QStringLiteral("':'");
    QTest::newRow("a port that is not there")
        << QStringList{port, QStringLiteral("/dev/no-such-port")} << 66 << QStringLiteral("was not found");
    QTest::newRow("a device that is no port")
        << QStringList{port, QStringLiteral("/dev/null")} << 69 << QStringLiteral("busy or cannot be opened");
    QTest::newRow("a folder that is not there")
        << QStringList{port, QStringLiteral("/dev/null"), QStringLiteral("--out"),
                       QStringLiteral("/no-such-folder/run-%n.csv")}
        << 73 << QStringLiteral("does not exist");
}

// Each refusal ends at once, with its exit code and one line that says what failed.
void CaptureTest::refusals() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QTemporaryDir dir;
    if (!arguments.contains(QLatin1String("--out")))
        arguments << QStringLiteral("--out") << dir.filePath(QStringLiteral("x-%n.csv"));
    const Run run = capture(arguments);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.errors.startsWith(QLatin1String("distance-capture: ")) && run.errors.contains(message),
             qPrintable(run.errors));
    QVERIFY(run.output.isEmpty());
    if (exitCode == 64)
        QVERIFY(run.errors.contains(QLatin1String("Usage: distance-capture")));
}

QTEST_GUILESS_MAIN(CaptureTest)
#include "tst_capture.moc"
