#include "help_launcher.h"

#include "command_error.h"

#include <QProcess>

namespace {

struct Terminal {
    const char *name;
    const char *runOption; // what precedes the command and its arguments on the terminal's command line
};

// x-terminal-emulator is Debian's choice of the user's terminal and must accept -e; the others cover desktops
// without it.
constexpr Terminal terminals[] = {
    {"x-terminal-emulator", "-e"}, {"gnome-terminal", "--"}, {"konsole", "-e"},
    {"xfce4-terminal", "-x"},      {"mate-terminal", "-x"},  {"xterm", "-e"},
};

// Lists the serial devices present, then leaves the user at a shell, like "cmd /k" does on Windows. The script is
// fixed text: nothing from the program or the user is put into it. Built-in UART slots with no hardware behind them
// report type 0 in sysfs and are left out.
const QString portListingScript = QStringLiteral(R"sh(echo 'Serial ports on this computer'
echo
if [ -d /dev/serial/by-id ]; then
    echo 'By device (/dev/serial/by-id):'
    for link in /dev/serial/by-id/*; do
        [ -e "$link" ] && printf '  %s\n      is %s\n' "${link##*/}" "$(readlink -f "$link")"
    done
    echo
fi
echo 'Port names:'
found=no
for port in /dev/ttyUSB* /dev/ttyACM* /dev/ttyAMA* /dev/rfcomm* /dev/ttyS*; do
    [ -e "$port" ] || continue
    [ "$(cat "/sys/class/tty/${port##*/}/type" 2>/dev/null)" = 0 ] && continue
    printf '  %s\n' "$port"
    found=yes
done
[ "$found" = yes ] || echo '  none found'
echo
echo 'Enter the port name (for example /dev/ttyUSB0) in the port settings dialog.'
echo
exec "${SHELL:-/bin/sh}"
)sh");

} // namespace

HostSystem currentHostSystem() {
#ifdef Q_OS_WIN
    return HostSystem::Windows;
#else
    return HostSystem::Linux;
#endif
}

LaunchCommand portViewerCommand(HostSystem system, const ExecutableLookup &findExecutable) {
    if (system == HostSystem::Windows)
        return {QStringLiteral("cmd.exe"), {QStringLiteral("/k"), QStringLiteral("devmgmt.msc")}};

    QStringList tried;
    for (const Terminal &terminal : terminals) {
        const QString name = QLatin1String(terminal.name);
        const QString path = findExecutable(name);
        if (!path.isEmpty()) {
            return {path,
                    {QLatin1String(terminal.runOption), QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                     portListingScript}};
        }
        tried.append(name);
    }
    throw CommandError(QStringLiteral("No terminal program found to list the serial ports (looked for %1)")
                           .arg(tried.join(QStringLiteral(", "))));
}

void startDetached(const LaunchCommand &command) {
    QProcess launcher;
    launcher.setProgram(command.program);
    launcher.setArguments(command.arguments);
    if (!launcher.startDetached())
        throw CommandError(QStringLiteral("Cannot start %1: %2").arg(command.program, launcher.errorString()));
}
