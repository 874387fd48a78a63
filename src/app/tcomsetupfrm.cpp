#include "tcomsetupfrm.h"

#include "designed_typeface.h"
#include "port_list.h"

#include <QApplication>
#include <QFont>
#include <QPalette>
#include <QPointer>
#include <QWindow>

namespace {

// The layout was drawn in "MS Sans Serif"; where it is missing, its successor stands in.
QFont dialogFont(int pixelSize, bool bold) {
    QFont font = withDesignedTypeface(QFont(), {QLatin1String("MS Sans Serif"), QLatin1String("Microsoft Sans Serif")});
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

} // namespace

TComSetupFrm::TComSetupFrm(const QStringList &portNames, QWidget *parent) : QDialog(parent) {
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    setFont(dialogFont(11, false));
    GroupBox1->setFont(dialogFont(13, true));
    ComComboBox1->setFont(dialogFont(11, true));
    QPalette portPalette = ComComboBox1->palette();
    portPalette.setColor(QPalette::Text, Qt::black);
    portPalette.setColor(QPalette::ButtonText, Qt::black);
    ComComboBox1->setPalette(portPalette);
    Button1->setFont(dialogFont(13, true));
    Button2->setFont(dialogFont(13, true));
    placeRowsInClientArea();

    ComComboBox1->addItems(portNames);
    ComComboBox2->addItems(listTexts<TBaudRate>());
    ComComboBox3->addItems(listTexts<TDataBits>());
    ComComboBox4->addItems(listTexts<TStopBits>());
    ComComboBox5->addItems(listTexts<TParity>());
    ComComboBox6->addItems(listTexts<TFlowControl>());

    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    Button1->setFocus();
}

// The rows' places count from the box's client area, under its caption. Designer can only place children from the
// box's outer corner, and how much room the caption and the frame take depends on the style and the caption's font.
void TComSetupFrm::placeRowsInClientArea() {
    GroupBox1->ensurePolished();
    const QPoint clientOrigin = GroupBox1->contentsRect().topLeft();
    for (QWidget *control : GroupBox1->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        control->move(control->pos() + clientOrigin);
}

void TComSetupFrm::setSettings(const SerialSettings &settings) {
    ComComboBox1->setEditText(settings.Device);
    ComComboBox2->setCurrentText(listText(settings.BaudRate));
    ComComboBox3->setCurrentText(listText(settings.DataBits));
    ComComboBox4->setCurrentText(listText(settings.StopBits));
    ComComboBox5->setCurrentText(listText(settings.Parity));
    ComComboBox6->setCurrentText(listText(settings.FlowControl));
}

SerialSettings TComSetupFrm::settings() const {
    SerialSettings settings;
    settings.Device = ComComboBox1->currentText();
    settings.BaudRate = valueOfListText(ComComboBox2->currentText(), TBaudRate::br__9600);
    settings.DataBits = valueOfListText(ComComboBox3->currentText(), TDataBits::db8bits);
    settings.StopBits = valueOfListText(ComComboBox4->currentText(), TStopBits::sbOne);
    settings.Parity = valueOfListText(ComComboBox5->currentText(), TParity::pNone);
    settings.FlowControl = valueOfListText(ComComboBox6->currentText(), TFlowControl::fcNone);
    return settings;
}

void TComSetupFrm::centreOver(const QWidget *window) {
    if (!window)
        return;
    // Frame over frame. The dialog has not been shown, so its own frame is not known yet; the system tells its size
    // once the native window exists (on Windows the window style fixes it). Without it the dialog would sit low by its
    // title bar.
    create();
    const QMargins margins = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    QRect frame = geometry().marginsAdded(margins);
    frame.moveCenter(window->frameGeometry().center());
    move(frame.topLeft());
}

TSerialPort::SetupDialog comSetupDialog(QWidget *owner) {
    return [owner = QPointer<QWidget>(owner)](const SerialSettings &current) -> std::optional<SerialSettings> {
        TComSetupFrm dialog(GetSerialPortNames());
        dialog.setSettings(current);
        dialog.centreOver(owner ? owner->window() : QApplication::activeWindow());
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.settings();
    };
}
