#include "app_icon.h"
#include "handler_guard.h"
#include "recovery_folder.h"
#include "recovery_offer.h"
#include "tform1.h"
#include "tform2.h"
#include "tform3.h"

#include <QApplication>
#include <QTimer>

#include <memory>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QApplication::setWindowIcon(applicationIcon());
    // Only the main window ends the run; the chart and help windows merely hide when closed.
    QApplication::setQuitOnLastWindowClosed(false);

    std::unique_ptr<TForm1> form1;
    std::unique_ptr<TForm2> form2;
    std::unique_ptr<TForm3> form3;
    bool created = false;
    runGuarded([&] {
        form1 = std::make_unique<TForm1>();
        Form1 = form1.get();
        form2 = std::make_unique<TForm2>();
        Form2 = form2.get();
        form3 = std::make_unique<TForm3>();
        Form3 = form3.get();
        connectWindows(*form1, *form2);
        created = true;
    });
    if (!created)
        return 1;

    form1->show();
    // Once the main window is up, so that the questions about earlier runs have it behind them.
    auto *offer = new LeftRecordingsOffer(recoveryFolder(), form1.get());
    QTimer::singleShot(0, offer, [offer] { runGuarded([offer] { offer->start(); }); });
    // On return the windows are destroyed in reverse order of creation; the main window's destruction closes the
    // serial port.
    return QApplication::exec();
}
