// Closing the main window with Save while the device goes on sending: the real windows record from the simulator at a
// 1 ms period, 100 frames a second, with a million samples stored, and the close question's save goes to a folder
// whose flush takes 3 s (slow_disk, preloaded). Three closings in turn: the save cancelled in its progress dialog, the
// save failing (its folder does not exist), the save succeeding. Prints for each the samples the window showed when
// Save was chosen, the samples stored when it was over, the rows in the file, whether the program ended, and the
// samples in the recording's recovery file. Prints numbers; never fails.
//
// Usage: bench_close [--offscreen] [--flush-ms M]
#include "app_windows.h"
#include "port_session.h"
#include "simulated_device.h"
#include "slow_folder.h"
#include "virtual_display.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstring>

namespace {

void runEventsFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

qint64 rowsIn(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    qint64 lines = 0;
    while (!file.atEnd())
        lines += file.readLine().endsWith('\n');
    // The start, end and header lines.
    return lines - 3;
}

// The samples in the newest recovery file: the current recording's.
qint32 samplesInNewestRecoveryFile() {
    const QStringList files = recoveryFiles(recoveryFolder());
    QString error;
    return files.isEmpty() ? 0 : readRecoveryFile(files.back(), error).sampleCount();
}

enum class Ending { Cancelled, Failed, Saved };

void closeWithSave(AppWindows &windows, const QString &target, Ending ending) {
    qint32 shownAtSave = -1;
    bool cancelled = false;
    ModalDriver driver([&](QWidget *modal) {
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            if (box->button(QMessageBox::Save)) {
                shownAtSave = windows.form1.recording().T1;
                box->button(QMessageBox::Save)->click();
            } else {
                box->defaultButton()->click();
            }
            return true;
        }
        auto *name = modal->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        name->setText(target);
        QTimer::singleShot(0, name, [name] { QTest::keyClick(name, Qt::Key_Return); });
        return true;
    });
    windows.form1.close();
    for (int waited = 0; windows.form1.findChild<QDialog *>(QStringLiteral("SaveProgressDialog")) && waited < 60000;
         waited += 50) {
        if (ending == Ending::Cancelled && !cancelled && waited >= 1000) {
            windows.form1.findChild<QDialog *>(QStringLiteral("SaveProgressDialog"))->reject();
            cancelled = true;
        }
        runEventsFor(50);
    }
    runEventsFor(500);
    const char *what = ending == Ending::Cancelled ? "cancelled" : ending == Ending::Failed ? "failed" : "saved";
    std::printf("close with save, %s: shown_at_save=%d stored_after=%d rows_in_file=%lld program_ended=%d "
                "recording_running=%d recovery_file_samples=%d\n",
                what, shownAtSave, windows.form1.recording().T1, rowsIn(target), int(windows.form1.isHidden()),
                int(windows.in1<QPushButton>("Button3")->text() == QLatin1String("Stop")),
                samplesInNewestRecoveryFile());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[]) {
    bool offscreen = false;
    const char *flushMs = "3000";
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--offscreen") == 0)
            offscreen = true;
        else if (std::strcmp(argv[i], "--flush-ms") == 0 && i + 1 < argc)
            flushMs = argv[++i];
    }
    const QString slowFolder = QString::fromLocal8Bit(slowFolderOrRestart(argv, "/tmp", "20000000", flushMs));
    std::printf("slow folder: %s, flush %s ms\n", qPrintable(slowFolder), std::getenv("SLOW_DISK_FLUSH_MS"));

    VirtualDisplay display(!offscreen);
    QApplication app(argc, argv);
    QTemporaryDir work;
    AppWindows windows;
    windows.form1.show();
    windows.form2.show();
    windows.in1<QSlider>("TrackBar1")->setValue(1);
    SimulatedDevice device(100, work.filePath(QStringLiteral("sent.log")));
    if (device.path().isEmpty() || !runPortCommand(windows, device.path()).isEmpty()) {
        std::printf("the simulator's port could not be opened\n");
        return 1;
    }
    windows.form1.storeSamples(1'000'000, [](qint32 k) { return std::pair{k + 1, 100 + (k + 1) % 900}; });
    runEventsFor(2000);

    closeWithSave(windows, slowFolder + QStringLiteral("/cancelled.csv"), Ending::Cancelled);
    // Recording again, where the cancelled one left off.
    runPortCommand(windows, QString(), false);
    runEventsFor(2000);
    closeWithSave(windows, slowFolder + QStringLiteral("/missing/failed.csv"), Ending::Failed);
    runPortCommand(windows, QString(), false);
    runEventsFor(2000);
    closeWithSave(windows, slowFolder + QStringLiteral("/saved.csv"), Ending::Saved);

    for (const QString &name : QDir(slowFolder).entryList(QDir::Files | QDir::Hidden))
        QFile::remove(slowFolder + QLatin1Char('/') + name);
    QDir().rmdir(slowFolder);
    return 0;
}
