#include "tform1.h"

#include "command_error.h"
#include "designed_typeface.h"
#include "error_box.h"
#include "export_job.h"
#include "handler_guard.h"
#include "measurement_file_dialog.h"
#include "readout.h"
#include "recovery_folder.h"
#include "repaint_throttle.h"
#include "save_progress_dialog.h"
#include "tform2.h"
#include "tform3.h"
#include "tick_timer.h"
#include "tserialport.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTime>
#include <QTimer>

#include <utility>

TForm1 *Form1 = nullptr;

namespace {

// The raw-text field shows the head of a chunk: a line edit laying out a megabyte of text would stall the poll.
constexpr qsizetype rawTextShown = 1024;

const QColor clGray(128, 128, 128);
const QColor clSilver(192, 192, 192);

// Space a label leaves between its text and the field it names.
constexpr int labelClearance = 6;

// A label sizes itself to its text; a wider stand-in face would run the text into the field it names, so there the
// font shrinks until the text ends short of the field.
void fitBeforeBuddy(QLabel *label) {
    const int room = label->buddy()->x() - labelClearance - label->x();
    QFont font = label->font();
    while (label->sizeHint().width() > room && QFontInfo(font).pixelSize() > 1) {
        if (font.pixelSize() > 0)
            font.setPixelSize(font.pixelSize() - 1);
        else
            font.setPointSizeF(font.pointSizeF() - 0.5);
        label->setFont(font);
    }
    label->adjustSize();
}

// Laying out a field's text costs more than the rest of a tick; most ticks leave the hours and minutes as they were.
void showText(QLineEdit *field, const QString &text) {
    if (field->text() != text)
        field->setText(text);
}

void bringToFront(QWidget *window) {
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

TForm1::TForm1(QWidget *parent, qint32 storeCapacity)
    : QMainWindow(parent), SerialPort1(new TSerialPort(this)), Timer1(new TickTimer(this)),
      SaveDialog1(newMeasurementFileDialog(this)), m_state(storeCapacity) {
    setupUi(this);
    // Designer keeps only a top-level window's size. The layout's height counts the menu bar; the client area
    // below it is 1221 x 465. The window gives the menu bar its height for the window's width, which under the
    // Windows style is a pixel more than its size hint.
    move(570, 178);
    resize(1221, 465 + MainMenu1->heightForWidth(1221));
    applyFonts();
    QPalette grey = Image1->palette();
    grey.setColor(QPalette::Window, clGray);
    Image1->setPalette(grey);
    // Decoded whole, the picture would hold 12 MB; the window usually shows a fifth of it.
    Image1->setPictureFile(QStringLiteral(":/images/background.png"));
    QPalette silver = Edit8->palette();
    silver.setColor(QPalette::Base, clSilver);
    Edit8->setPalette(silver);

    SerialPort1->setObjectName(QStringLiteral("SerialPort1"));
    Timer1->setObjectName(QStringLiteral("Timer1"));
    SaveDialog1->setObjectName(QStringLiteral("SaveDialog1"));

    // The readout changes on every tick; the screen shows at most one picture per refresh anyway.
    new RepaintThrottle(this);
    connectHandlers();
    // The slider's position in the layout is the one source of the period: the timer and its display follow it.
    TrackBar1Change();
    const qint64 startedAtMs = QDateTime::currentMSecsSinceEpoch();
    FormCreate();
    startRecoveryFile(startedAtMs);
}

TForm1::~TForm1() {
    // The port is a child and closes only after the members are gone; its closing must not reach them.
    SerialPort1->disconnect(this);
}

void TForm1::applyFonts() {
    // The label boxes were measured in Segoe UI, Windows' own face; Arial and the faces made to Arial's widths come
    // within a few per cent of it.
    Image1->setFont(withDesignedTypeface(Image1->font(), {QLatin1String("Segoe UI"), QLatin1String("Arial"),
                                                          QLatin1String("Liberation Sans"), QLatin1String("Arimo")}));
    // Character heights in pixels at 96 dpi; Qt scales them with the device pixel ratio.
    const std::pair<QWidget *, int> heights[] = {
        {Label1, 48}, {Label3, 48}, {Edit1, 19}, {Edit2, 32}, {Edit3, 32},
        {Edit4, 32},  {Edit5, 64},  {Edit6, 11}, {Edit7, 16}, {Edit8, 11},
    };
    for (const auto &[widget, pixels] : heights) {
        QFont font = widget->font();
        font.setPixelSize(pixels);
        widget->setFont(font);
    }
    for (QLabel *label : {Label1, Label2, Label3})
        fitBeforeBuddy(label);
}

void TForm1::connectHandlers() {
    connectGuarded(Image1, &PictureBox::clicked, this, &TForm1::Image1Click);
    connectGuarded(Label1, &ClickLabel::clicked, this, &TForm1::Label1Click);
    connectGuarded(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connectGuarded(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connectGuarded(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
    connectGuarded(Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
    connectGuarded(Button5, &QPushButton::clicked, this, &TForm1::Button5Click);
    connectGuarded(MenuItem2, &QAction::triggered, this, &TForm1::MenuItem2Click);
    connectGuarded(MenuItem3, &QAction::triggered, this, &TForm1::MenuItem3Click);
    connectGuarded(MenuItem5, &QAction::triggered, this, &TForm1::MenuItem5Click);
    connectGuarded(MenuItem6, &QAction::triggered, this, &TForm1::MenuItem6Click);
    connectGuarded(MenuItem8, &QAction::triggered, this, &TForm1::MenuItem8Click);
    connectGuarded(MenuItem9, &QAction::triggered, this, &TForm1::MenuItem9Click);
    connectGuarded(MenuItem11, &QAction::triggered, this, &TForm1::MenuItem11Click);
    connectGuarded(Timer1, &TickTimer::timeout, this, &TForm1::Timer1Timer);
    connectGuarded(TrackBar1, &QSlider::valueChanged, this, &TForm1::TrackBar1Change);
    // The byte stream of one connection ends with it; Start, Stop and Clear leave it running.
    connect(SerialPort1, &TSerialPort::opened, this, [this] { m_acquisition.forget(); });
    connect(SerialPort1, &TSerialPort::closed, this, [this] { m_acquisition.forget(); });
    connect(SerialPort1, &TSerialPort::deviceLost, this,
            [this](const QString &device) { runGuarded([&] { showDeviceLost(device); }); });
    connect(SerialPort1, &TSerialPort::deviceBack, this,
            [this](const QString &device) { runGuarded([&] { showDeviceBack(device); }); });
    connect(SerialPort1, &TSerialPort::waitForDeviceEnded, this, [this] { m_deviceNotice.waitEnded(); });
}

void TForm1::FormCreate() {
    m_state.setStartTime(ClockTime::now());
}

void TForm1::closeEvent(QCloseEvent *event) {
    event->ignore();
    runGuarded([&] {
        // A save whose file is in place already, though its end has not come round yet, ends now; the closing
        // follows it as it would have, with no question about a running save.
        if (m_save && m_save->isDone()) {
            if (m_afterSave == AfterSave::KeepRunning)
                m_afterSave = AfterSave::CloseAgain;
            saveEnded();
            return;
        }
        if (m_save) {
            askAboutRunningSave();
            return;
        }
        if (mayClose()) {
            event->accept();
            endRun();
        }
    });
}

void TForm1::mouseDoubleClickEvent(QMouseEvent *event) {
    event->accept();
    runGuarded([this] { FormDblClick(); });
}

void TForm1::FormDblClick() {
    toggleDiagnostics();
}

void TForm1::Image1Click() {
    toggleDiagnostics();
}

void TForm1::Label1Click() {}

void TForm1::toggleDiagnostics() {
    // Only the raw-text field decides; the period controls follow it, whatever they showed before.
    const bool show = Edit6->isHidden();
    for (QWidget *control : std::initializer_list<QWidget *>{Edit6, Edit7, TrackBar1, Label2})
        control->setVisible(show);
}

void TForm1::Button1Click() {
    SerialPort1->ShowSetupDialog();
    SerialPort1->Open();
    if (!Timer1->isActive())
        setRecording(true);
}

void TForm1::Button2Click() {
    if (m_save) {
        m_saveProgress->bringForward();
        return;
    }
    saveSamples();
}

void TForm1::Button3Click() {
    if (Timer1->isActive()) {
        setRecording(false);
        SerialPort1->stopWaitingForDevice();
        return;
    }
    resetRecording();
    setRecording(true);
}

void TForm1::Button4Click() {
    bringToFront(Form2);
}

void TForm1::Button5Click() {
    m_state.PERIOD = "0";
    m_state.ODLEGLOSC = 0;
    Edit5->setText(QStringLiteral("0"));
    resetRecording();
}

void TForm1::MenuItem2Click() {
    Button1->click();
}

void TForm1::MenuItem3Click() {
    bringToFront(Form3);
}

void TForm1::MenuItem5Click() {
    Button4->click();
}

void TForm1::MenuItem6Click() {
    Button5->click();
}

void TForm1::MenuItem8Click() {
    if (!Timer1->isActive())
        Button3->click();
}

void TForm1::MenuItem9Click() {
    if (Timer1->isActive())
        Button3->click();
}

void TForm1::MenuItem11Click() {
    Button2->click();
}

void TForm1::TrackBar1Change() {
    Timer1->setInterval(TrackBar1->value());
    Edit7->setText(QString::number(TrackBar1->value()));
}

void TForm1::Timer1Timer() {
    if (!SerialPort1->DataAvailable())
        return;
    const bool accepted = m_acquisition.take(SerialPort1->ReadData(), m_state.ODCZYT, m_state);
    showText(Edit6, QString::fromLatin1(m_state.ODCZYT.left(rawTextShown)));
    if (!accepted) {
        countRejectedRead();
        return;
    }
    showText(Edit5, QString::fromLatin1(m_state.PERIOD));
    m_state.splitDeviceTime();
    showText(Edit1, L0(m_state.SETNE));
    showText(Edit2, L0(m_state.SEK));
    showText(Edit3, L0(m_state.MIN));
    showText(Edit4, L0(m_state.H));
    showText(Edit8, QString::fromLatin1(m_state.TIME1));
    storeAcceptedSample();
}

void TForm1::storeSample(qint32 deviceTime, qint32 distance) {
    m_state.CZAS = deviceTime;
    m_state.ODLEGLOSC = distance;
    storeAcceptedSample();
}

void TForm1::storeAcceptedSample() {
    const qint32 x = m_state.XX;
    if (m_state.appendSample() == RecordingState::Append::Stored) {
        // The point refers to the stored sample instead of keeping a copy of it, so a full store is not held twice.
        Form2->Chart1LineSeries1->AddStored(x, m_state.samples(), m_state.T1);
        Form2->showIntegrity(m_state.integrity());
        m_unsavedSamples = true;
        return;
    }
    if (m_state.takeFullNotice()) {
        auto *notice = new QMessageBox(
            QMessageBox::Information, ErrorBox::title(),
            QStringLiteral("The sample store is full: it holds %1 samples, and further samples are shown but not "
                           "stored.\nSave the data to a file, then use Clear or Start to record again.")
                .arg(m_state.storeCapacity()),
            QMessageBox::Ok, this);
        // Not modal: the readout goes on while the notice is open.
        notice->setAttribute(Qt::WA_DeleteOnClose);
        notice->setModal(false);
        notice->show();
    }
}

void TForm1::countRejectedRead() {
    if (!m_acquisition.rejected())
        return;
    m_state.countRejectedRead();
    Form2->showIntegrity(m_state.integrity());
}

void TForm1::setRecording(bool on) {
    if (on)
        Timer1->start();
    else
        Timer1->stop();
    // The caption names what a click will do.
    Button3->setText(on ? QStringLiteral("Stop") : QStringLiteral("Start"));
}

void TForm1::resetRecording() {
    m_state.reset();
    m_recovery->follow(m_state.samples());
    m_unsavedSamples = false;
    Form2->Chart1LineSeries1->Clear();
    Form2->Chart1BarSeries1->Clear();
    Form2->Chart1LineSeries1->Add(0, 0);
    Form2->showIntegrity(m_state.integrity());
}

bool TForm1::saveSamples() {
    if (SaveDialog1->exec() != QDialog::Accepted || SaveDialog1->selectedFiles().isEmpty())
        return false;
    const QString path = SaveDialog1->selectedFiles().constFirst();
    m_state.setSaveTime(ClockTime::now());
    // The samples present now, held without a copy: the recording goes on meanwhile, Start and Clear included.
    m_save = new ExportJob(path, m_state.startTime(), m_state.saveTime(), m_state.snapshot(), this);
    m_saveProgress = new SaveProgressDialog(*m_save, this);
    connect(m_save, &ExportJob::finished, this, [this, job = m_save] {
        // Closing may have taken up this save's end already.
        if (m_save == job)
            runGuarded([this] { saveEnded(); });
    });
    m_save->start();
    return true;
}

void TForm1::saveEnded() {
    // Still inside the job's signal: the job goes once control is back in the event loop.
    ExportJob *job = std::exchange(m_save, nullptr);
    job->deleteLater();
    delete std::exchange(m_saveProgress, nullptr);
    const ExportResult result = job->result();
    const AfterSave after = std::exchange(m_afterSave, AfterSave::KeepRunning);
    // Samples stored since the save command, or a new recording with samples, are still unsaved.
    if (result.ok() && job->writes(m_state.snapshot()))
        m_unsavedSamples = false;
    if (!result.ok() && !result.cancelled)
        throw CommandError(result.message);
    if (result.ok() && after == AfterSave::EndRun)
        endRun();
    else if (after == AfterSave::CloseAgain)
        // Not at once: this may run inside the close event's own question, where a new close would be ignored.
        QTimer::singleShot(0, this, &TForm1::close);
}

bool TForm1::mayClose() {
    if (!m_unsavedSamples)
        return true;
    QMessageBox question(
        QMessageBox::Question, ErrorBox::title(),
        QStringLiteral(
            "Samples recorded since the last save have not been saved to a file.\nSave them before closing?"),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
    question.setDefaultButton(QMessageBox::Save);
    switch (question.exec()) {
    case QMessageBox::Save:
        if (saveSamples())
            m_afterSave = AfterSave::EndRun;
        return false;
    case QMessageBox::Discard:
        return true;
    default:
        return false;
    }
}

void TForm1::askAboutRunningSave() {
    QMessageBox question(QMessageBox::Question, ErrorBox::title(),
                         QStringLiteral("The samples are still being saved to %1.\nWait for the save to end before "
                                        "closing, or cancel it?")
                             .arg(QDir::toNativeSeparators(m_save->path())),
                         QMessageBox::NoButton, this);
    QPushButton *wait = question.addButton(QStringLiteral("&Wait"), QMessageBox::AcceptRole);
    QPushButton *cancel = question.addButton(QStringLiteral("&Cancel the save"), QMessageBox::DestructiveRole);
    QPushButton *keepOpen = question.addButton(QStringLiteral("&Keep the program open"), QMessageBox::RejectRole);
    question.setDefaultButton(wait);
    question.setEscapeButton(keepOpen);
    question.exec();
    const QAbstractButton *answer = question.clickedButton();
    // The save may have ended while the question was open, and the run with it.
    if (isHidden())
        return;
    if (answer == keepOpen) {
        m_afterSave = AfterSave::KeepRunning;
        return;
    }
    if (!m_save) {
        // The save ended while the question was open; closing goes on as if it had ended before.
        QTimer::singleShot(0, this, &TForm1::close);
        return;
    }
    if (answer == cancel) {
        m_save->cancel();
        m_afterSave = AfterSave::CloseAgain;
    } else if (answer == wait && m_afterSave == AfterSave::KeepRunning) {
        m_afterSave = AfterSave::CloseAgain;
    }
}

void TForm1::endRun() {
    // Saved or not wanted: nothing is left for the next start to offer.
    m_recovery->discard();
    hide();
    QCoreApplication::quit();
}

// The samples before and after the loss stay one recording; only the chart shows where it was interrupted.
void TForm1::showDeviceLost(const QString &device) {
    Form2->Chart1LineSeries1->markGap();
    m_state.countDeviceLoss();
    Form2->showIntegrity(m_state.integrity());
    m_recovery->markGap(m_state.T1 + 1);
    m_deviceNotice.deviceLost(device, QTime::currentTime(), Timer1->isActive());
}

void TForm1::showDeviceBack(const QString &device) {
    m_deviceNotice.deviceBack(device, QTime::currentTime());
}

void TForm1::startRecoveryFile(qint64 startedAtMs) {
    m_recovery = std::make_unique<RecoveryWriter>(recoveryFolder(), RecoveryHeader{m_state.startTime(), startedAtMs});
    connect(m_recovery.get(), &RecoveryWriter::failed, this,
            [this](const QString &reason) { runGuarded([&] { showRecordingUnprotected(reason); }); });
    m_recovery->follow(m_state.samples());
}

// The writer tells once per recording. A box per sample would bury the user, and a modal one would stop the readout.
void TForm1::showRecordingUnprotected(const QString &reason) {
    auto *notice = new QMessageBox(
        QMessageBox::Warning, ErrorBox::title(),
        QStringLiteral("This recording is not protected against a crash or a power cut: its recovery file cannot be "
                       "written (%1).\n\nThe recording goes on, and every sample is kept in memory as before. Save "
                       "the data to a file to keep it.")
            .arg(reason),
        QMessageBox::Ok, this);
    notice->setObjectName(QStringLiteral("RecoveryNotice"));
    notice->setAttribute(Qt::WA_DeleteOnClose);
    notice->setModal(false);
    notice->show();
}
