#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// What the port help window's button starts: the system's own view of the serial ports in a window of its own.

enum class HostSystem { Windows, Linux };

// The system this build runs on.
HostSystem currentHostSystem();

struct LaunchCommand {
    QString program;
    QStringList arguments;
    bool operator==(const LaunchCommand &) const = default;
};

// Full path of an executable found in PATH, or an empty string (QStandardPaths::findExecutable in the program).
using ExecutableLookup = std::function<QString(const QString &name)>;

// The program and arguments that show the serial ports. On Windows the command interpreter opens the Device
// Manager and stays at its prompt. On Linux the first terminal emulator found runs a fixed script that lists the
// serial devices present and then leaves the user at a shell. Throws CommandError when no terminal emulator exists.
LaunchCommand portViewerCommand(HostSystem system, const ExecutableLookup &findExecutable);

// Starts the command as a process of its own without waiting for it. Throws CommandError with the system's reason
// when it cannot be started.
void startDetached(const LaunchCommand &command);
