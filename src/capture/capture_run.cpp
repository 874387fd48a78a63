#include "capture_run.h"

#include "capture_exit.h"
#include "command_error.h"
#include "console_status.h"
#include "figure_text.h"
#include "leftover_parts.h"
#include "part_name.h"
#include "part_writer.h"
#include "port_presence.h"
#include "recording_port.h"
#include "tserialport.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

namespace {

// Also bounds how late a clock split is planned, since showStatus() calls planClockSplit(): about
// 250 ms after a part's first sample.
constexpr int statusIntervalMs = 250;

QString lineSettings(const SerialSettings &line) {
    return QStringLiteral("%1 bit/s, %2 data bits, parity %3, %4 stop bits, flow control %5")
        .arg(listText(line.BaudRate), listText(line.DataBits), listText(line.Parity), listText(line.StopBits),
             listText(line.FlowControl));
}

// The next whole multiple of `periodMs` of the local clock after `beganAtMs`, counted from the local midnight of that
// day: an hour's parts end on the hour, a day's at midnight.
qint64 nextMultipleMs(qint64 beganAtMs, qint64 periodMs) {
    // With a period of 3600000 ms, a part begun at 10:20 is 37200000 ms past midnight; the
    // division gives 10, plus 1 is 11, so it ends at 11:00. The plus 1 keeps the result later than
    // the beginning: a part begun exactly at 11:00 ends at 12:00. `periodMs` must not be 0.
    const QDateTime began = QDateTime::fromMSecsSinceEpoch(beganAtMs);
    const qint64 midnightMs = QDateTime(began.date(), QTime(0, 0)).toMSecsSinceEpoch();
    return midnightMs + ((beganAtMs - midnightMs) / periodMs + 1) * periodMs;
}

} // namespace

// The session names its recovery files with this, and both start() and the recover action in main
// look for them by it, so the value has to be the same for all three.
QString CaptureRun::recoveryPrefix() {
    return QStringLiteral(".distance-capture-");
}

CaptureRun::CaptureRun(const CaptureOptions &options, ConsoleStatus &console, QObject *parent)
    : QObject(parent), m_options(options), m_console(console) {}

CaptureRun::~CaptureRun() {
    // The port goes first: its closing is told to the engine, which must still be there.
    delete m_port;
}

std::optional<int> CaptureRun::start() {
    const QString firstName = partName(m_options.outPattern, QDateTime::currentDateTime(), 1);
    m_folder = QFileInfo(firstName).absolutePath();
    if (!QFileInfo(m_folder).isDir()) {
        m_console.error(QStringLiteral("the output folder %1 does not exist").arg(QDir::toNativeSeparators(m_folder)));
        return CaptureExit::outputNotCreatable;
    }
    {
        QTemporaryFile probe(QDir(m_folder).filePath(QStringLiteral(".distance-capture-probe-XXXXXX")));
        if (!probe.open()) {
            m_console.error(QStringLiteral("no file can be created in %1: %2")
                                .arg(QDir::toNativeSeparators(m_folder), probe.errorString()));
            return CaptureExit::outputNotCreatable;
        }
    }
    // Parts that a capture killed before their end left here are completed before a new one is begun.
    completeLeftParts(m_folder, recoveryPrefix(), m_console);

    const qint64 nowMs = QDateTime::currentMSecsSinceEpoch();
    m_session = std::make_unique<RecordingSession>(
        RecordingSession::Setup{.recoveryFolder = m_folder,
                                .runStart = ClockTime::now(),
                                .runStartedAtMs = nowMs,
                                .periodMs = m_options.periodMs.value_or(1),
                                .startLine = RecordingSession::Setup::StartLine::FirstSample,
                                .recoveryPrefix = recoveryPrefix()});
    m_writer = new PartWriter(*m_session, m_options.outPattern, this);
    connect(m_session.get(), &RecordingSession::partEnded, this, &CaptureRun::partEnded);
    connect(m_session.get(), &RecordingSession::limitReached, this, &CaptureRun::stop);
    connect(m_session.get(), &RecordingSession::recordingUnprotected, this, [this](const QString &reason) {
        m_console.error(QStringLiteral("the part being recorded is no longer protected by its recovery file (%1); "
                                       "recording goes on in memory")
                            .arg(reason));
    });
    connect(m_writer, &PartWriter::partCompleted, this, [this](const QString &path, qint32 rows) {
        m_console.event(
            QStringLiteral("part completed: %1 (%2 rows)").arg(QDir::toNativeSeparators(path), groupedNumber(rows)));
    });
    connect(m_writer, &PartWriter::partFailed, this, [this](const QString &message) {
        m_console.error(message);
        m_exitCode = CaptureExit::writeFailed;
        stop();
    });

    m_port = new TSerialPort;
    static_cast<SerialSettings &>(*m_port) = m_options.line;
    feedRecordingFrom(*m_port, *m_session, this);
    connect(m_port, &TSerialPort::deviceLost, this, [this](const QString &device) {
        m_console.event(QStringLiteral("device lost: %1; waiting for it to come back").arg(device));
    });
    connect(m_port, &TSerialPort::deviceBack, this,
            [this](const QString &device) { m_console.event(QStringLiteral("device back: %1").arg(device)); });
    m_session->setTaking(m_options.periodMs ? RecordingSession::Taking::Polled : RecordingSession::Taking::EveryFrame);
    m_session->setPartRows(m_options.splitRows > 0 ? m_options.splitRows : SampleBlock::storeCapacity);
    m_session->setSampleLimit(m_options.count);
    // Recording before the port opens: the first bytes it receives are taken, none dropped as older than a Start.
    m_session->start();
    try {
        m_port->Open();
    } catch (const CommandError &error) {
        // Asked only now: on Windows the question may open the device, and a device that was opened and closed again
        // may have sent frames that nobody read.
        if (!portIsPresent(m_options.line.Device)) {
            m_console.error(QStringLiteral("the port %1 was not found").arg(m_options.line.Device));
            return CaptureExit::portNotFound;
        }
        m_console.error(error.message() + QStringLiteral(": the port is busy or cannot be opened"));
        return CaptureExit::portNotOpenable;
    }
    m_console.event(QStringLiteral("started: recording %1 (%2), %3, into %4")
                        .arg(m_options.line.Device, lineSettings(m_options.line),
                             m_options.periodMs
                                 ? QStringLiteral("at most one frame every %1 ms").arg(*m_options.periodMs)
                                 : QStringLiteral("every frame"),
                             QDir::toNativeSeparators(
                                 QFileInfo(firstName).dir().filePath(QFileInfo(m_options.outPattern).fileName()))));

    connect(&m_statusTimer, &QTimer::timeout, this, &CaptureRun::showStatus);
    m_statusTimer.start(statusIntervalMs);
    m_clockSplit.setSingleShot(true);
    connect(&m_clockSplit, &QTimer::timeout, this, [this] {
        if (!m_stopping && m_session->view().number == m_splitPlannedFor)
            m_session->nextPart();
    });
    if (m_options.durationSeconds > 0) {
        m_durationTimer.setSingleShot(true);
        connect(&m_durationTimer, &QTimer::timeout, this, &CaptureRun::stop);
        m_durationTimer.start(std::chrono::seconds(m_options.durationSeconds));
    }
    return std::nullopt;
}

void CaptureRun::stop() {
    // Without a session start() has not got as far as recording, so there is no part to end.
    if (m_stopping || !m_session)
        return;
    m_stopping = true;
    // The status timer runs on while the writer finishes; planClockSplit() sees m_stopping and
    // sets no new split.
    m_clockSplit.stop();
    m_durationTimer.stop();
    // No sample after this; the part so far ends here, and its end arrives before the check below.
    m_session->stop();
    m_session->nextPart();
    // Queued, because the writer could look idle before the last part is handed to it. Both
    // branches are needed: becameIdle is not emitted again for a writer that is idle already.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_writer->idle())
                endWith(m_exitCode);
            else
                connect(m_writer, &PartWriter::becameIdle, this, [this] { endWith(m_exitCode); });
        },
        Qt::QueuedConnection);
}

void CaptureRun::partEnded(const RecordingSession::SaveInput &part, qint64 beganAtMs) {
    m_writer->complete(part, beganAtMs);
}

void CaptureRun::showStatus() {
    const RecordingView view = m_session->view();
    planClockSplit();
    const qint64 total = m_writer->rowsCompleted() + view.T1;
    const QString part =
        view.T1 == 0 ? QStringLiteral("waiting for the first frame of part %1").arg(m_writer->partsCompleted() + 1)
                     : QStringLiteral("part %1: %2 (%3 samples in all)")
                           .arg(m_writer->partsCompleted() + 1)
                           .arg(QFileInfo(partName(m_options.outPattern, QDateTime::fromMSecsSinceEpoch(view.beganAtMs),
                                                   m_writer->partsCompleted() + 1))
                                    .fileName(),
                                groupedNumber(total));
    m_console.status(view.integrity, part);
}

void CaptureRun::planClockSplit() {
    // Zero means no split by the clock, and turning it away here also keeps nextMultipleMs() from
    // dividing by it.
    if (m_options.splitEverySeconds == 0 || m_stopping)
        return;
    const RecordingView view = m_session->view();
    // A part is planned once it has begun, that is when its first sample arrived: after a silence the next part
    // begins with the frame that ends it, and ends at the multiple after that.
    if (view.T1 == 0 || view.number == m_splitPlannedFor)
        return;
    m_splitPlannedFor = view.number;
    const qint64 boundaryMs = nextMultipleMs(view.beganAtMs, m_options.splitEverySeconds * 1000);
    // The boundary can pass before the tick that plans it: begun at 10:59:59.900 and seen at
    // 11:00:00.100, the part is 100 ms late, and the delay becomes 0 instead of -100.
    m_clockSplit.start(
        std::chrono::milliseconds(std::max<qint64>(0, boundaryMs - QDateTime::currentMSecsSinceEpoch())));
}

// finished() comes last because main leaves the event loop on it; the port is closed and the
// console's line ended by then.
void CaptureRun::endWith(int exitCode) {
    m_statusTimer.stop();
    // The engine's last, empty recording has no recovery file; the port's closing ends the engine's bytes.
    m_port->Close();
    m_console.event(QStringLiteral("ended: %1 parts, %2 rows")
                        .arg(m_writer->partsCompleted())
                        .arg(groupedNumber(m_writer->rowsCompleted())));
    m_console.finish();
    emit finished(exitCode);
}
