#include "tform3.h"

#include "designed_typeface.h"
#include "handler_guard.h"
#include "help_launcher.h"
#include "port_help_texts.h"

#include <QStandardPaths>

TForm3 *Form3 = nullptr;

namespace {

// The layout's typeface is a Windows one; elsewhere DejaVu Sans, in bold, stands in for it.
QFont helpFont(int pixelSize) {
    QFont font = withDesignedTypeface(
        QFont(), {QLatin1String("Segoe UI Semibold"), QLatin1String("Segoe UI"), QLatin1String("DejaVu Sans")});
    font.setPixelSize(pixelSize);
    font.setBold(true);
    return font;
}

} // namespace

TForm3::TForm3(QWidget *parent) : QWidget(parent) {
    setupUi(this);
    move(424, 181);
    // Only the main window's closing ends the program; this one just hides.
    setAttribute(Qt::WA_QuitOnClose, false);

    const PortHelpTexts texts = portHelpTexts();
    Label1->setText(texts.howToStart);
    Label3->setText(texts.command);

    // Designer keeps fonts in points, but this layout is in pixels like everything else in it.
    setFont(helpFont(16));
    // The button's style sheet, which makes it lime on every style, also cuts it off from the window's font and
    // colours: it gets them itself.
    Button1->setFont(helpFont(16));
    Label3->setFont(helpFont(19));
    // A label keeps its place and grows when the stand-in typeface needs more room than the designed one.
    for (QLabel *label : {Label1, Label2, Label3})
        label->resize(label->size().expandedTo(label->sizeHint()));

    connectGuarded(Button1, &QPushButton::clicked, this, &TForm3::Button1Click);
    connectGuarded(Image1, &PictureBox::clicked, this, &TForm3::Image1Click);
}

void TForm3::Button1Click() {
    startDetached(portViewerCommand(currentHostSystem(),
                                    [](const QString &name) { return QStandardPaths::findExecutable(name); }));
}

// The picture only illustrates where to look; clicking it is allowed and changes nothing.
void TForm3::Image1Click() {}
