/*
 * Turns SIGINT, SIGTERM and SIGHUP into stopRequested() through a pipe. The handler only writes a
 * byte; the notifier on the read end then wakes the event loop, which must be running, and emits
 * there. The pipe is shared by the whole process, so only one StopSignals may exist at a time.
 */
#include "stop_signals.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Written by the signal handler, read on the event loop's thread: the only thing a handler may safely do.
int signalPipe[2] = {-1, -1};
constexpr int stopSignalNumbers[] = {SIGINT, SIGTERM, SIGHUP};

void onStopSignal(int) {
    const char byte = 1;
    // The write end is non-blocking: with a full pipe the byte is dropped, but those waiting still
    // wake the loop.
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

} // namespace

StopSignals::StopSignals(QObject *parent) : QObject(parent) {
    install();
}

StopSignals::~StopSignals() {
    uninstall();
}

void StopSignals::finished() {}

void StopSignals::install() {
    if (::pipe(signalPipe) != 0)
        return;
    for (const int end : signalPipe)
        ::fcntl(end, F_SETFD, FD_CLOEXEC);
    ::fcntl(signalPipe[1], F_SETFL, O_NONBLOCK);
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        // Takes up to 16 waiting bytes at once, so three quick signals can give one
        // stopRequested().
        [[maybe_unused]] const ssize_t taken = ::read(signalPipe[0], bytes, sizeof bytes);
        emit stopRequested();
    });
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : stopSignalNumbers)
        ::sigaction(number, &action, nullptr);
}

void StopSignals::uninstall() {
    // Default actions return before the pipe closes, so later signals do not write to a closed
    // descriptor.
    for (const int number : stopSignalNumbers)
        ::signal(number, SIG_DFL);
    for (int &end : signalPipe) {
        if (end >= 0)
            ::close(end);
        end = -1;
    }
}
