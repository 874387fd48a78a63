// What letting go of a full recording costs the user-interface thread: the whole program as the tests create it, the
// main and the chart window shown, 9,999,000 samples stored and plotted, then each way a recording is let go of while
// the windows are watched: Clear, Start while a save of the full store runs, and closing the chart window. Prints the
// longest event on the user-interface thread for each, beside what freeing a full block on this thread would take.
// Runs on an X server (Xvfb), or offscreen with --offscreen. Prints numbers; never fails.
#include "app_windows.h"
#include "modal_driver.h"
#include "stall_timed_application.h"
#include "virtual_display.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstring>

namespace {

void runEventsFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void fill(TForm1 &form1) {
    form1.storeSamples(SampleBlock::storeCapacity, [](qint32 k) { return std::pair{1001 + k, 100 + (k + 1) % 900}; });
    runEventsFor(300);
}

// Freeing a block whose pages were all written, here and now.
double inlineFreeMs() {
    auto *block = new SampleBlock(SampleBlock::storeCapacity);
    for (qint32 k = 1; k <= SampleBlock::storeCapacity; ++k)
        block->append(k, k);
    QElapsedTimer clock;
    clock.start();
    delete block;
    return double(clock.nsecsElapsed()) / 1e6;
}

void report(const char *what, StallTimedApplication &app) {
    std::printf("%s: longest_event=%s\n", what, app.longest().constData());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[]) {
    VirtualDisplay display(!(argc > 1 && std::strcmp(argv[1], "--offscreen") == 0));
    StallTimedApplication app(argc, argv);
    std::printf("reference: a full block freed on the user-interface thread takes %.1f ms\n", inlineFreeMs());

    AppWindows windows;
    windows.form1.show();
    windows.form2.show();
    runEventsFor(300);

    fill(windows.form1);
    app.watch(true);
    windows.in1<QPushButton>("Button5")->click();
    runEventsFor(1000);
    app.watch(false);
    report("Clear after a full store", app);

    // Start while the full store is being saved: the save holds the old recording until it ends, and lets go of it
    // then, whichever holder that leaves last.
    fill(windows.form1);
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("data.csv"));
    ModalDriver driver([&](QWidget *dialog) {
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        name->setText(target);
        QTimer::singleShot(0, name, [name] { QTest::keyClick(name, Qt::Key_Return); });
        return false;
    });
    windows.in1<QPushButton>("Button2")->click();
    const QPointer<QDialog> progress = windows.form1.findChild<QDialog *>(QStringLiteral("SaveProgressDialog"));
    app.watch(true);
    windows.in1<QPushButton>("Button3")->click();
    while (progress)
        runEventsFor(50);
    runEventsFor(1000);
    app.watch(false);
    report("Start during a save, until the save has ended", app);

    fill(windows.form1);
    app.watch(true);
    windows.form2.close();
    runEventsFor(1000);
    app.watch(false);
    report("closing the chart window with a full store", app);
    return 0;
}
