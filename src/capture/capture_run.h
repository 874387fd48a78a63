#pragma once

#include "capture_options.h"
#include "recording_session.h"

#include <QObject>
#include <QTimer>

#include <memory>

class ConsoleStatus;
class PartWriter;
class TSerialPort;

// One recording of distance-capture, from the port's opening to the last part's completion: the recording engine takes
// the device's frames, the parts end by rows, by the clock, at the end of the run or when a limit is reached, and each
// one ended is written complete under its name.
class CaptureRun : public QObject {
    Q_OBJECT
public:
    CaptureRun(const CaptureOptions &options, ConsoleStatus &console, QObject *parent = nullptr);
    ~CaptureRun() override;

    // What the names of a capture's recovery files begin with: hidden among its output, and never the window's.
    static QString recoveryPrefix();

    // Opens the output and the port and starts recording. An exit code when that failed (the reason told on the
    // console), none while the run goes on.
    std::optional<int> start();
    // Ends the recording: the current part is completed, then finished() follows. Asked again meanwhile, nothing more
    // happens: the part is not cut short.
    void stop();

signals:
    void finished(int exitCode);

private:
    void partEnded(const RecordingSession::SaveInput &part, qint64 beganAtMs);
    void showStatus();
    // The next whole multiple of the split period after the current part's beginning.
    void planClockSplit();
    void endWith(int exitCode);

    const CaptureOptions m_options;
    ConsoleStatus &m_console;
    QString m_folder;
    std::unique_ptr<RecordingSession> m_session;
    TSerialPort *m_port = nullptr;
    PartWriter *m_writer = nullptr;
    QTimer m_statusTimer;
    QTimer m_clockSplit;
    QTimer m_durationTimer;
    // The recording (view number) whose clock split is planned.
    quint64 m_splitPlannedFor = 0;
    bool m_stopping = false;
    int m_exitCode = 0;
};
