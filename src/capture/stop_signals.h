#pragma once

#include <QObject>

// The ways a user or the system asks a running capture to end: Ctrl+C, SIGTERM and SIGHUP; on Windows Ctrl+C,
// Ctrl+Break and the console window closing. Each becomes stopRequested() on the thread that made this object. On
// Windows the console's closing ends the process once the handler returns, so the handler waits for finished() (at most
// a few seconds: the system's own limit).
class StopSignals : public QObject {
    Q_OBJECT
public:
    explicit StopSignals(QObject *parent = nullptr);
    ~StopSignals() override;

    // The capture has completed its last part: a waiting handler may return.
    void finished();

signals:
    void stopRequested();

private:
    // The system's side, one source file per platform.
    void install();
    void uninstall();
};
