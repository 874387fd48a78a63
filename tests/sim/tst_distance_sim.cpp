/*
 * Runs the simulator program at SIM_PATH as a child process and checks its options, output and
 * exit codes from outside. A test starts it with a set of options, takes from its standard output
 * the path of the line it opened, and reads that line until the simulator closes it. What arrived
 * is then compared with the log the simulator was told to write, so the log has to be read after
 * the line has closed. The process and the temporary directory for log and link are made anew for
 * each test function.
 */
#include "frame_parser.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

// Upper bound for the polled waits. They return as soon as their condition holds, so only a
// failing test spends the full ten seconds.
constexpr int waitMs = 10000;

// The logger's end of the simulated line, opened the way a serial port is opened, and read without blocking.
class LineReader {
public:
    // O_NOCTTY keeps the opened terminal from becoming the test's controlling terminal, and
    // O_NONBLOCK lets takeWaiting() return when nothing is there. The clock starts after the open,
    // so the recorded times count from that moment.
    explicit LineReader(const QByteArray &path) : m_fd(::open(path.constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK)) {
        m_sinceOpen.start();
    }
    ~LineReader() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // The destructor closes the descriptor, so a copy would close it a second time.
    LineReader(const LineReader &) = delete;
    LineReader &operator=(const LineReader &) = delete;

    bool isOpen() const { return m_fd >= 0; }
    const QByteArray &received() const { return m_received; }
    // Where each read ended in received().
    const QList<qsizetype> &readEnds() const { return m_readEnds; }
    // Milliseconds from opening to the first read that brought bytes, or -1 while nothing has
    // arrived.
    qint64 firstByteMs() const { return m_firstByteMs; }
    qint64 lastByteMs() const { return m_lastByteMs; }

    // Takes what is waiting; false once the simulator has closed its end.
    bool takeWaiting() {
        // Reads until nothing is left. EAGAIN means the line is open but idle and gives true; end
        // of file or any other error gives false. A descriptor that never opened also gives false,
        // which looks like a closed line, so tests check isOpen() first.
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n > 0) {
                m_lastByteMs = m_sinceOpen.elapsed();
                // Has to be tested before the append below, since an empty buffer is what marks
                // the first read.
                if (m_received.isEmpty())
                    m_firstByteMs = m_lastByteMs;
                m_received.append(buffer, n);
                m_readEnds.append(m_received.size());
            } else
                return n < 0 && errno == EAGAIN;
        }
    }
    bool readUntilClosed() {
        // Keeps polling takeWaiting(), so bytes are collected while it waits. False means the line
        // was still open after waitMs.
        return QTest::qWaitFor([this] { return !takeWaiting(); }, waitMs);
    }

private:
    int m_fd;
    QByteArray m_received;
    QList<qsizetype> m_readEnds;
    QElapsedTimer m_sinceOpen;
    qint64 m_firstByteMs = -1;
    qint64 m_lastByteMs = -1;
};

// Capture 2 is the device time: "YY123T1000E" gives 1000. The expression is not anchored, so
// callers that need a whole frame also compare the matched length.
const QRegularExpression &frameExpression() {
    static const QRegularExpression frame(QStringLiteral("YY(\\d+)T(\\d+)E"));
    return frame;
}

// A frame that does not match yields 0, because the empty capture converts to 0.
QList<qint64> deviceTimes(const QList<QByteArray> &frames) {
    QList<qint64> times;
    for (const QByteArray &frame : frames)
        times << frameExpression().match(QString::fromLatin1(frame)).captured(2).toLongLong();
    return times;
}

// Gives one entry per log line without its newline, so join() on the result rebuilds the bytes as
// sent on the line. A log that cannot be opened gives an empty list, just as an empty one does.
QList<QByteArray> loggedFrames(const QString &logPath) {
    QFile log(logPath);
    if (!log.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> lines = log.readAll().split('\n');
    // A log ending in a newline splits into one empty piece too many: "a\nb\n" gives "a", "b" and
    // "".
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

class DistanceSimTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void helpExplainsEveryOption();
    void rejectsBadOptions_data();
    void rejectsBadOptions();
    void streamsAcceptedFramesAsLogged_data();
    void streamsAcceptedFramesAsLogged();
    void garbageLiesBetweenFrames();
    void lineCutsFramesAtItsBaudRate();
    void usbAdapterHoldsBytesForItsPacket();
    void wholeFramesArriveWhole();
    void clockRestartSendsTimeBack();
    void unplugAnnouncesFreshLine();
    void linkFollowsTheLine();
    void terminateEndsCleanly();

private:
    void start(const QStringList &arguments);
    QByteArray announcedPath();
    QString logPath() const { return m_dir->filePath(QStringLiteral("sent.log")); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_sim;
};

void DistanceSimTest::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_sim = std::make_unique<QProcess>();
}

void DistanceSimTest::cleanup() {
    // A check that fails returns from its test at once and can leave the simulator running, so it
    // is killed here and waited for.
    if (m_sim->state() != QProcess::NotRunning) {
        m_sim->kill();
        m_sim->waitForFinished();
    }
    // The process goes before the directory, because its log lies in there.
    m_sim.reset();
    m_dir.reset();
}

// A failed check in here returns only from this helper; the calling test continues to its next
// line.
void DistanceSimTest::start(const QStringList &arguments) {
    m_sim->start(QStringLiteral(SIM_PATH), arguments);
    QVERIFY2(m_sim->waitForStarted(), qPrintable(m_sim->errorString()));
}

// Each call consumes one line of standard output, so a second call waits for the next
// announcement, as after an unplug. Gives an empty array when no line comes within waitMs.
QByteArray DistanceSimTest::announcedPath() {
    if (!QTest::qWaitFor([this] { return m_sim->canReadLine(); }, waitMs))
        return {};
    return m_sim->readLine().trimmed();
}

void DistanceSimTest::helpExplainsEveryOption() {
    start({QStringLiteral("--help")});
    QVERIFY(m_sim->waitForFinished());
    QCOMPARE(m_sim->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_sim->exitCode(), 0);
    const QByteArray help = m_sim->readAllStandardOutput();
    // The list is kept by hand; a new option is checked only once it is added here.
    for (const char *option :
         {"--device", "--rate", "--pattern", "--log", "--count", "--duration", "--split", "--garbage",
          "--restart-every", "--burst", "--pause-every", "--pause-ms", "--unplug-after", "--unplug-ms", "--baud",
          "--packet-ms", "--whole-frames", "--link", "--help"}) {
        QVERIFY2(help.contains(option), option);
    }
}

// The second column is text the error message must contain: the option at fault, the refused
// value, or, for a pause length given alone, the option that is missing.
void DistanceSimTest::rejectsBadOptions_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("named");

    QTest::newRow("unknown option") << QStringList{QStringLiteral("--colour")} << QByteArray("--colour");
    QTest::newRow("rate zero") << QStringList{QStringLiteral("--rate"), QStringLiteral("0")} << QByteArray("--rate");
    // One above the limit, as 299 is one below the lowest baud rate further down.
    QTest::newRow("rate above 2000") << QStringList{QStringLiteral("--rate=2001")} << QByteArray("2001");
    QTest::newRow("count not a number") << QStringList{QStringLiteral("--count"), QStringLiteral("ten")}
                                        << QByteArray("ten");
    QTest::newRow("negative duration") << QStringList{QStringLiteral("--duration"), QStringLiteral("-1")}
                                       << QByteArray("--duration");
    QTest::newRow("unknown pattern") << QStringList{QStringLiteral("--pattern"), QStringLiteral("square")}
                                     << QByteArray("square");
    QTest::newRow("value missing") << QStringList{QStringLiteral("--count")} << QByteArray("--count");
    QTest::newRow("link without path") << QStringList{QStringLiteral("--link=")} << QByteArray("--link");
    QTest::newRow("pause length without pauses")
        << QStringList{QStringLiteral("--pause-ms"), QStringLiteral("100")} << QByteArray("--pause-every");
    QTest::newRow("baud below 300") << QStringList{QStringLiteral("--baud=299")} << QByteArray("--baud");
    QTest::newRow("packets of no length") << QStringList{QStringLiteral("--packet-ms=0")} << QByteArray("--packet-ms");
    QTest::newRow("whole frames on a paced line")
        << QStringList{QStringLiteral("--whole-frames"), QStringLiteral("--baud=9600")} << QByteArray("--whole-frames");
}

void DistanceSimTest::rejectsBadOptions() {
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, named);

    start(arguments);
    QVERIFY(m_sim->waitForFinished());
    QCOMPARE(m_sim->exitStatus(), QProcess::NormalExit);
    // Bad arguments end with 2, while a link path that is already taken ends with 1 in
    // linkFollowsTheLine().
    QCOMPARE(m_sim->exitCode(), 2);
    // Standard output carries the announced path, so a refused start must leave it empty.
    QVERIFY(m_sim->readAllStandardOutput().isEmpty());
    const QByteArray message = m_sim->readAllStandardError();
    QVERIFY2(message.contains(named), message.constData());
}

void DistanceSimTest::streamsAcceptedFramesAsLogged_data() {
    QTest::addColumn<QString>("pattern");
    QTest::newRow("steady") << QStringLiteral("steady");
    QTest::newRow("ramp") << QStringLiteral("ramp");
    QTest::newRow("sine") << QStringLiteral("sine");
}

void DistanceSimTest::streamsAcceptedFramesAsLogged() {
    QFETCH(QString, pattern);

    start({QStringLiteral("--count"), QStringLiteral("20"), QStringLiteral("--rate"), QStringLiteral("200"),
           QStringLiteral("--pattern"), pattern, QStringLiteral("--log"), logPath()});
    const QByteArray path = announcedPath();
    QVERIFY(!path.isEmpty());
    LineReader reader(path);
    QVERIFY(reader.isOpen());
    QVERIFY(reader.readUntilClosed());
    QTRY_COMPARE_WITH_TIMEOUT(m_sim->state(), QProcess::NotRunning, waitMs);
    QCOMPARE(m_sim->exitCode(), 0);

    const QList<QByteArray> logged = loggedFrames(logPath());
    QCOMPARE(logged.size(), 20);
    QCOMPARE(reader.received(), logged.join());
    for (const QByteArray &frame : logged) {
        // Equal lengths prove that nothing surrounds the frame: "xYY1T2E" has 7 bytes but matches
        // only 6.
        QVERIFY2(frameExpression().match(QString::fromLatin1(frame)).capturedLength() == frame.size(),
                 frame.constData());
        FrameFields fields;
        // The frame must also be accepted by the parser from frame_parser.h, not only by the
        // expression above.
        QVERIFY2(ParseDeviceFrame(frame, fields), frame.constData());
    }
    const QList<qint64> times = deviceTimes(logged);
    // Equal neighbouring times pass; only a step backwards fails.
    QVERIFY(std::is_sorted(times.begin(), times.end()));
}

void DistanceSimTest::garbageLiesBetweenFrames() {
    start({QStringLiteral("--count"), QStringLiteral("10"), QStringLiteral("--rate"), QStringLiteral("200"),
           QStringLiteral("--garbage"), QStringLiteral("--log"), logPath()});
    LineReader reader(announcedPath());
    QVERIFY(reader.isOpen());
    QVERIFY(reader.readUntilClosed());

    // Latin-1 turns every byte into exactly one character, so garbage of any value survives and
    // offsets stay byte offsets.
    const QString received = QString::fromLatin1(reader.received());
    QList<QByteArray> frames;
    qsizetype frameEnd = 0;
    for (const QRegularExpressionMatch &match : frameExpression().globalMatch(received)) {
        // The bytes from the end of the previous frame to the start of this one. Nothing may
        // precede the first frame, and every later frame must have garbage before it.
        const QStringView between = QStringView(received).mid(frameEnd, match.capturedStart() - frameEnd);
        QVERIFY2(frames.isEmpty() ? between.isEmpty() : !between.isEmpty(), qPrintable(match.captured()));
        frames << match.captured().toLatin1();
        frameEnd = match.capturedEnd();
    }
    // Garbage must follow the last frame too.
    QVERIFY(frameEnd < received.size());
    // Garbage made of these characters could form a frame or lengthen a neighbouring one, and the
    // frames found would no longer equal the logged ones.
    static const QRegularExpression markerOrDigit(QStringLiteral("[YTE0-9]"));
    for (const QString &gap : received.split(frameExpression(), Qt::SkipEmptyParts))
        QVERIFY2(!gap.contains(markerOrDigit), qPrintable(gap));
    QCOMPARE(frames, loggedFrames(logPath()));
}

void DistanceSimTest::lineCutsFramesAtItsBaudRate() {
    // At 1200 baud a byte takes 8.3 ms: far longer than a poll, so the reader finds frames cut.
    start({QStringLiteral("--count"), QStringLiteral("10"), QStringLiteral("--rate"), QStringLiteral("50"),
           QStringLiteral("--baud"), QStringLiteral("1200"), QStringLiteral("--log"), logPath()});
    LineReader reader(announcedPath());
    QVERIFY(reader.isOpen());
    QVERIFY(reader.readUntilClosed());

    QCOMPARE(reader.received(), loggedFrames(logPath()).join());
    // A byte takes ten bit times on the line, with its start and stop bits. For 120 bytes at 1200
    // baud that is 120 * 10 * 1000 / 1200 = 1000 ms, and the check below allows 10 ms less.
    const qsizetype bytes = reader.received().size();
    // No byte arrives before the line could carry it, however late the reader looked.
    QVERIFY2(reader.lastByteMs() >= bytes * 10 * 1000 / 1200 - 10, qPrintable(QString::number(reader.lastByteMs())));
    // A read that ended on anything but the closing 'E' cut a frame: for "YY123T1000E" an end of 5
    // falls on '3'. The end of the whole stream is left out, and one cut is enough to pass.
    const auto insideFrame = [&](qsizetype end) { return end < bytes && reader.received().at(end - 1) != 'E'; };
    QVERIFY(std::any_of(reader.readEnds().begin(), reader.readEnds().end(), insideFrame));
}

void DistanceSimTest::usbAdapterHoldsBytesForItsPacket() {
    // Three frames of 11 bytes fit one packet, which waits for the adapter's timer.
    start({QStringLiteral("--count"), QStringLiteral("3"), QStringLiteral("--rate"), QStringLiteral("100"),
           QStringLiteral("--packet-ms"), QStringLiteral("300"), QStringLiteral("--log"), logPath()});
    LineReader reader(announcedPath());
    QVERIFY(reader.isOpen());
    QVERIFY(reader.readUntilClosed());

    QCOMPARE(reader.received(), loggedFrames(logPath()).join());
    // A single read end shows that all three frames came together, not one by one.
    QCOMPARE(reader.readEnds().size(), 1);
    QVERIFY2(reader.firstByteMs() >= 300, qPrintable(QString::number(reader.firstByteMs())));
}

void DistanceSimTest::wholeFramesArriveWhole() {
    start({QStringLiteral("--count"), QStringLiteral("10"), QStringLiteral("--rate"), QStringLiteral("20"),
           QStringLiteral("--whole-frames"), QStringLiteral("--log"), logPath()});
    LineReader reader(announcedPath());
    QVERIFY(reader.isOpen());
    QVERIFY(reader.readUntilClosed());

    QCOMPARE(reader.received(), loggedFrames(logPath()).join());
    // Several frames may come in one read, as long as the read stops at the end of a frame.
    for (qsizetype end : reader.readEnds())
        QCOMPARE(reader.received().at(end - 1), 'E');
}

void DistanceSimTest::clockRestartSendsTimeBack() {
    start({QStringLiteral("--count"), QStringLiteral("12"), QStringLiteral("--rate"), QStringLiteral("100"),
           QStringLiteral("--restart-every"), QStringLiteral("4"), QStringLiteral("--log"), logPath()});
    LineReader reader(announcedPath());
    QVERIFY(reader.isOpen());
    QVERIFY(reader.readUntilClosed());

    const QList<QByteArray> logged = loggedFrames(logPath());
    QCOMPARE(reader.received(), logged.join());
    const QList<qint64> times = deviceTimes(logged);
    // Checked before the loop and the index below rely on it.
    QCOMPARE(times.size(), 12);
    for (qsizetype i = 1; i < times.size(); ++i) {
        // With a restart every 4 frames, indexes 4 and 8 begin again at 1000, and in between each
        // time must be greater than the one before.
        if (i % 4 == 0)
            QCOMPARE(times[i], qint64(1000));
        else
            QVERIFY2(times[i] > times[i - 1], qPrintable(QString::number(i)));
    }
    // Makes sure the 1000 at index 4 is a real step back from the frame before it.
    QVERIFY(times[3] > 1000);
}

void DistanceSimTest::unplugAnnouncesFreshLine() {
    start({QStringLiteral("--count"), QStringLiteral("6"), QStringLiteral("--rate"), QStringLiteral("100"),
           QStringLiteral("--unplug-after"), QStringLiteral("3"), QStringLiteral("--unplug-ms"), QStringLiteral("50"),
           QStringLiteral("--log"), logPath()});
    LineReader before(announcedPath());
    QVERIFY(before.isOpen());
    QVERIFY(before.readUntilClosed());
    // The old descriptor stays at its closed line, so the frames after the unplug need a second
    // reader on the newly announced path.
    LineReader after(announcedPath());
    QVERIFY(after.isOpen());
    QVERIFY(after.readUntilClosed());
    QTRY_COMPARE_WITH_TIMEOUT(m_sim->state(), QProcess::NotRunning, waitMs);
    QCOMPARE(m_sim->exitCode(), 0);

    const QList<QByteArray> logged = loggedFrames(logPath());
    QCOMPARE(logged.size(), 6);
    // The split must fall exactly after the third frame, with nothing lost or repeated across the
    // unplugged time.
    QCOMPARE(before.received(), logged.mid(0, 3).join());
    QCOMPARE(after.received(), logged.mid(3).join());
}

// The link is there exactly while the line is, and leads to the line of the moment.
void DistanceSimTest::linkFollowsTheLine() {
    const QString link = m_dir->filePath(QStringLiteral("by-id"));
    // The 300 ms without a line give the polling below time to see the link gone before the second
    // line brings it back.
    start({QStringLiteral("--count"), QStringLiteral("6"), QStringLiteral("--rate"), QStringLiteral("100"),
           QStringLiteral("--unplug-after"), QStringLiteral("3"), QStringLiteral("--unplug-ms"), QStringLiteral("300"),
           QStringLiteral("--link"), link, QStringLiteral("--log"), logPath()});
    QByteArray received;
    for (int plugged = 1; plugged <= 2; ++plugged) {
        const QByteArray path = announcedPath();
        QVERIFY(!path.isEmpty());
        // Compared without waiting, so the link must already be in place when the path is
        // announced.
        QCOMPARE(QFileInfo(link).symLinkTarget(), QString::fromLocal8Bit(path));
        LineReader reader(QFile::encodeName(link));
        QVERIFY(reader.isOpen());
        QVERIFY(reader.readUntilClosed());
        received += reader.received();
        // isSymLink() looks at the link itself; exists() would follow it and also report false for
        // a link left behind with its target gone.
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo(link).isSymLink(), waitMs);
    }
    QTRY_COMPARE_WITH_TIMEOUT(m_sim->state(), QProcess::NotRunning, waitMs);
    QCOMPARE(m_sim->exitCode(), 0);
    QCOMPARE(received, loggedFrames(logPath()).join());

    // A file in the way is not replaced.
    QFile file(link);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("keep");
    file.close();
    // The same process object can be started again because the first run was seen to end above.
    start({QStringLiteral("--link"), link});
    QVERIFY(m_sim->waitForFinished());
    QCOMPARE(m_sim->exitCode(), 1);
    QVERIFY(QFile::exists(link) && !QFileInfo(link).isSymLink());
}

void DistanceSimTest::terminateEndsCleanly() {
    // Without --count or --duration the simulator keeps sending until it is told to stop.
    start({QStringLiteral("--rate"), QStringLiteral("100"), QStringLiteral("--log"), logPath()});
    LineReader reader(announcedPath());
    QVERIFY(reader.isOpen());
    // The comma expression empties the line on every poll before counting. Each frame holds one
    // 'E', so three of them mean three complete frames.
    QTRY_VERIFY_WITH_TIMEOUT((reader.takeWaiting(), reader.received().count('E') >= 3), waitMs);

    // Sends SIGTERM on Unix. The simulator must handle it and leave with code 0, since dying from
    // the signal would show as a crash exit.
    m_sim->terminate();
    QVERIFY(m_sim->waitForFinished());
    QCOMPARE(m_sim->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_sim->exitCode(), 0);
    QVERIFY(m_sim->readAllStandardError().contains("frames sent"));

    // Frames in flight when the line closes are lost, but every logged frame is whole and what arrived came in order.
    reader.takeWaiting();
    const QList<QByteArray> logged = loggedFrames(logPath());
    for (const QByteArray &frame : logged)
        QVERIFY2(frameExpression().match(QString::fromLatin1(frame)).capturedLength() == frame.size(),
                 frame.constData());
    // The log may run ahead of what was read, but the received bytes must be its beginning,
    // without a gap or a change.
    QVERIFY(logged.join().startsWith(reader.received()));
}

// Creates a core application without a display, which provides the event handling that QProcess
// and the polled waits use.
QTEST_GUILESS_MAIN(DistanceSimTest)
#include "tst_distance_sim.moc"
