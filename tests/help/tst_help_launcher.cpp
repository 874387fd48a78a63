/*
 * Checks which program and arguments portViewerCommand chooses for a given system and set of
 * installed programs, and that startDetached starts a program faithfully or says why it could not.
 * The set of programs is passed in as a lookup function, so the choice can be tested for both
 * systems on either one and without the terminals being installed. Failures arrive as CommandError
 * exceptions, which a helper turns into plain strings to compare. Two of the tests run real
 * shells: one runs the chosen listing script, the other hands its arguments back through a file.
 */
#include "command_error.h"
#include "help_launcher.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Needed for HostSystem to be a column type that addColumn and QFETCH can store and fetch.
Q_DECLARE_METATYPE(HostSystem)

namespace {

// A PATH that holds exactly the given programs, under /usr/bin.
ExecutableLookup installed(const QStringList &programs) {
    // The list is captured by value, because the lookup is used after a temporary list given to
    // installed may be gone. An empty string stands for a program that is not found.
    return [programs](const QString &name) {
        return programs.contains(name) ? QStringLiteral("/usr/bin/") + name : QString();
    };
}

// Runs the action and returns the message of the CommandError it throws, or an empty string if it
// throws nothing, so a missing error fails the comparison with the expected text. Other exceptions
// pass through.
QString commandErrorOf(const std::function<void()> &action) {
    try {
        action();
    } catch (const CommandError &error) {
        return error.message();
    }
    return QString();
}

} // namespace

// The _data slots supply rows for commands and startFailures; the other tests stand alone and
// share no state.
class HelpLauncherTest : public QObject {
    Q_OBJECT
private slots:
    void commands_data();
    void commands();
    void noTerminalIsAnError();
    void listingScriptRuns();
    void startFailures_data();
    void startFailures();
    void argumentsReachTheProgramUnchanged();
};

void HelpLauncherTest::commands_data() {
    QTest::addColumn<HostSystem>("system");
    QTest::addColumn<QStringList>("programs");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments"); // for a terminal: those before the listing script

    // On Linux the terminal runs this shell with the listing script as the last argument. What
    // differs between terminals is the option before it: -e, -- or -x.
    const QStringList shell{QStringLiteral("/bin/sh"), QStringLiteral("-c")};
    QTest::newRow("windows, whatever is installed")
        << HostSystem::Windows << QStringList{QStringLiteral("xterm")} << QStringLiteral("cmd.exe")
        << QStringList{QStringLiteral("/k"), QStringLiteral("devmgmt.msc")};
    // The programs are listed in the reverse of the order of preference, so the row passes only if
    // the code's own order decides and not the order of the list.
    QTest::newRow("the system's chosen terminal first")
        << HostSystem::Linux
        << QStringList{QStringLiteral("xterm"), QStringLiteral("konsole"), QStringLiteral("x-terminal-emulator")}
        << QStringLiteral("/usr/bin/x-terminal-emulator") << QStringList{QStringLiteral("-e")} + shell;
    QTest::newRow("gnome-terminal before xterm")
        << HostSystem::Linux << QStringList{QStringLiteral("xterm"), QStringLiteral("gnome-terminal")}
        << QStringLiteral("/usr/bin/gnome-terminal") << QStringList{QStringLiteral("--")} + shell;
    QTest::newRow("konsole") << HostSystem::Linux << QStringList{QStringLiteral("konsole")}
                             << QStringLiteral("/usr/bin/konsole") << QStringList{QStringLiteral("-e")} + shell;
    QTest::newRow("xfce4-terminal") << HostSystem::Linux << QStringList{QStringLiteral("xfce4-terminal")}
                                    << QStringLiteral("/usr/bin/xfce4-terminal")
                                    << QStringList{QStringLiteral("-x")} + shell;
    QTest::newRow("mate-terminal") << HostSystem::Linux << QStringList{QStringLiteral("mate-terminal")}
                                   << QStringLiteral("/usr/bin/mate-terminal")
                                   << QStringList{QStringLiteral("-x")} + shell;
    QTest::newRow("xterm only") << HostSystem::Linux << QStringList{QStringLiteral("xterm")}
                                << QStringLiteral("/usr/bin/xterm") << QStringList{QStringLiteral("-e")} + shell;
}

void HelpLauncherTest::commands() {
    QFETCH(HostSystem, system);
    QFETCH(QStringList, programs);
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);

    const LaunchCommand command = portViewerCommand(system, installed(programs));
    QCOMPARE(command.program, program);
    // Taking the front of a list that is too short just gives fewer elements, so that too ends in
    // a plain mismatch.
    QCOMPARE(command.arguments.mid(0, arguments.size()), arguments);
    // The script's text is not compared here, only that there is exactly one more argument: for
    // xterm 3 + 1 = 4, for Windows 2 + 0. What the script does is checked by listingScriptRuns.
    const qsizetype scriptArguments = system == HostSystem::Linux ? 1 : 0;
    QCOMPARE(command.arguments.size(), arguments.size() + scriptArguments);
}

void HelpLauncherTest::noTerminalIsAnError() {
    // The message names the candidates in their order of preference, so a change to that order or
    // to the list has to be made here too.
    const QString message = commandErrorOf([] { portViewerCommand(HostSystem::Linux, installed({})); });
    QCOMPARE(message, QStringLiteral("No terminal program found to list the serial ports (looked for "
                                     "x-terminal-emulator, gnome-terminal, konsole, xfce4-terminal, mate-terminal, "
                                     "xterm)"));
}

// The script the terminal runs: it must run through and list only devices that exist. The shell it ends in is
// replaced by one that returns at once.
void HelpLauncherTest::listingScriptRuns() {
#ifdef Q_OS_WIN
    QSKIP("the listing script is for Linux");
#endif
    // With xterm the arguments are -e, /bin/sh, -c and the script. Leaving out the terminal's own
    // -e, element 1 is the program to run here and the rest are its arguments, so no terminal is
    // needed.
    const LaunchCommand command = portViewerCommand(HostSystem::Linux, installed({QStringLiteral("xterm")}));
    QProcess shell;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("SHELL"), QStringLiteral("/bin/true"));
    shell.setProcessEnvironment(environment);
    shell.start(command.arguments.at(1), command.arguments.mid(2));
    QVERIFY(shell.waitForFinished(10000));
    QCOMPARE(shell.exitStatus(), QProcess::NormalExit);
    QCOMPARE(shell.exitCode(), 0);
    // A computer without serial ports must not cause complaints either, such as one about a folder
    // that is not there.
    QCOMPARE(shell.readAllStandardError(), QByteArray());

    const QStringList lines = QString::fromLocal8Bit(shell.readAllStandardOutput()).split(QLatin1Char('\n'));
    QCOMPARE(lines.first(), QStringLiteral("Serial ports on this computer"));
    QVERIFY(lines.contains(QStringLiteral("Port names:")));
    for (const QString &line : lines) {
        // Device lines are indented by two blanks, which trimmed takes off again. Where there are
        // no ports no line matches, and the test still passes.
        if (line.startsWith(QLatin1String("  /dev/")))
            QVERIFY2(QFile::exists(line.trimmed()), qPrintable(line));
    }
}

void HelpLauncherTest::startFailures_data() {
    QTest::addColumn<bool>("executable");
    QTest::newRow("missing program") << false;
    QTest::newRow("file that is not a program") << true;
}

void HelpLauncherTest::startFailures() {
    QFETCH(bool, executable);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // In a fresh folder nothing has this name, so without the block below it is the missing
    // program.
    const QString program = dir.filePath(QStringLiteral("viewer"));
    if (executable) {
#ifdef Q_OS_WIN
        QSKIP("Windows has no execute permission to take away");
#endif
        // A newly created file has no execute permission, which is what makes the start fail. The
        // file is closed at the end of this block, before the start is tried.
        QFile file(program);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a program\n");
    }

    const QString message = commandErrorOf([&] { startDetached({program, {QStringLiteral("/k")}}); });
    const QString prefix = QStringLiteral("Cannot start ") + program + QStringLiteral(": ");
    QVERIFY2(message.startsWith(prefix), qPrintable(message));
    // The reason's wording depends on the system and its language, so only its presence is
    // checked.
    QVERIFY2(message.size() > prefix.size(), "the system's reason is missing");
}

// Each argument arrives as given: nothing goes through a shell's word splitting or expansion.
void HelpLauncherTest::argumentsReachTheProgramUnchanged() {
#ifdef Q_OS_WIN
    QSKIP("uses /bin/sh");
#endif
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString out = dir.filePath(QStringLiteral("out.txt"));
    // Holds both kinds of quotes, a command separator, a variable, a command substitution and a
    // wildcard. Any shell that parsed this text on the way would change it.
    const QString tricky = QStringLiteral("it's a \"port\"; $HOME `id` *");
    // After the -c script come its $0, "sh", then $1, the tricky text, and $2, the output path.
    // The script writes to a temporary name and renames it, so the output file never exists
    // half-written.
    startDetached({QStringLiteral("/bin/sh"),
                   {QStringLiteral("-c"), QStringLiteral("printf '%s' \"$1\" > \"$2.tmp\" && mv \"$2.tmp\" \"$2\""),
                    QStringLiteral("sh"), tricky, out}});
    // A detached process cannot be waited for, so the test polls for its file. The rename in the
    // script makes the file's existence proof that it is complete.
    QTRY_VERIFY(QFile::exists(out));
    QFile file(out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(file.readAll()), tricky);
}

// No window is opened, so the tests also run without a display.
QTEST_GUILESS_MAIN(HelpLauncherTest)
#include "tst_help_launcher.moc"
