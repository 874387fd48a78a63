#include "stop_signals.h"

#include <QMetaObject>

#include <chrono>
#include <condition_variable>
#include <mutex>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace {

// The system calls the handler on a thread of its own; it hands the request to the object's thread.
StopSignals *instance = nullptr;
std::mutex finishedMutex;
std::condition_variable finishedChanged;
bool captureFinished = false;
// Windows ends a process whose console closes about five seconds after its handler was called.
constexpr auto closeWait = std::chrono::milliseconds(4500);

BOOL WINAPI onConsoleEvent(DWORD type) {
    switch (type) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        QMetaObject::invokeMethod(instance, &StopSignals::stopRequested, Qt::QueuedConnection);
        return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: {
        QMetaObject::invokeMethod(instance, &StopSignals::stopRequested, Qt::QueuedConnection);
        // Returning lets the system end the process: not before the last part is complete.
        std::unique_lock lock(finishedMutex);
        finishedChanged.wait_for(lock, closeWait, [] { return captureFinished; });
        return TRUE;
    }
    default:
        return FALSE;
    }
}

} // namespace

StopSignals::StopSignals(QObject *parent) : QObject(parent) {
    install();
}

StopSignals::~StopSignals() {
    uninstall();
}

void StopSignals::finished() {
    {
        const std::lock_guard lock(finishedMutex);
        captureFinished = true;
    }
    finishedChanged.notify_all();
}

void StopSignals::install() {
    instance = this;
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

void StopSignals::uninstall() {
    SetConsoleCtrlHandler(onConsoleEvent, FALSE);
    instance = nullptr;
}
