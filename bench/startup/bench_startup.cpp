// Peak resident memory at start-up of the logger against an empty Qt window built the same way (this program), both
// on the offscreen platform. Prints numbers; never fails.
#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QProcess>
#include <QTimer>

#include <cstdio>

namespace {

long peakResidentKiB(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

} // namespace

int main(int argc, char *argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QMainWindow empty;
    empty.resize(1221, 485);
    empty.show();
    // Let both programs settle: windows shown, first paint done.
    QTimer::singleShot(1500, &app, &QApplication::quit);

    QProcess logger;
    logger.start(QStringLiteral(LOGGER_PATH), {});
    logger.waitForStarted();
    QApplication::exec();

    const long emptyKiB = peakResidentKiB(QCoreApplication::applicationPid());
    const long loggerKiB = peakResidentKiB(logger.processId());
    logger.kill();
    logger.waitForFinished();
    std::printf("empty_window_vmhwm_mib=%.1f distance_logger_vmhwm_mib=%.1f difference_mib=%.1f\n", emptyKiB / 1024.0,
                loggerKiB / 1024.0, (loggerKiB - emptyKiB) / 1024.0);
    return 0;
}
