#include "tform1.h"

#include "designed_typeface.h"
#include "dropped_file.h"
#include "error_box.h"
#include "export_job.h"
#include "file_job_dialog.h"
#include "handler_guard.h"
#include "measurement_file_dialog.h"
#include "measurement_read_job.h"
#include "notice_box.h"
#include "readout_fields.h"
#include "recovery_folder.h"
#include "save_outcome.h"
#include "tform2.h"
#include "tform3.h"
#include "tick_timer.h"
#include "tserialport.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTime>
#include <QTimer>

#include <utility>

TForm1 *Form1 = nullptr;

void connectWindows(TForm1 &main, TForm2 &chart) {
    QObject::connect(&chart, &TForm2::fileDropped, &main,
                     [&main](const QString &path) { runGuarded([&] { main.openDataFile(path); }); });
}

namespace {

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
    // A saved file dropped onto the window is opened.
    acceptFileDrops(this, [this](const QString &path) { openDataFile(path); });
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
    m_readout = new ReadoutFields({.hours = Edit4,
                                   .minutes = Edit3,
                                   .seconds = Edit2,
                                   .milliseconds = Edit1,
                                   .distance = Edit5,
                                   .deviceTime = Edit8,
                                   .rawText = Edit6},
                                  this);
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
    connectGuarded(MenuItem12, &QAction::triggered, this, &TForm1::MenuItem12Click);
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
    if (m_closing == Closing::Ended) {
        event->accept();
        return;
    }
    // Whatever closing leads to, it is settled by continueClosing(), not here; a run that ended meanwhile closes.
    event->ignore();
    runGuarded([this] {
        switch (m_closing) {
        case Closing::No:
            break;
        case Closing::AfterSave:
        case Closing::AfterCancelledJob:
            // Closing goes on once the job has ended; meanwhile its progress shows what it waits for.
            (m_save ? m_saveProgress : m_openProgress)->bringForward();
            return;
        default:
            return;
        }
        if (m_open) {
            // Nothing of a file being read is at stake: the reading stops, and closing goes on when it has.
            m_open->cancel();
            m_closing = Closing::AfterCancelledJob;
        } else if (!m_save) {
            continueClosing();
        } else if (m_save->isDone()) {
            // The file is in place and the save's end is on its way: closing follows it as after any save.
            m_closing = Closing::AfterSave;
        } else {
            askAboutRunningSave();
        }
    });
    if (m_closing == Closing::Ended)
        event->accept();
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
    if (!Timer1->isActive()) {
        passOverStaleBytes();
        setRecording(true);
    }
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
        stopRecording();
        return;
    }
    resetRecording();
    passOverStaleBytes();
    setRecording(true);
}

void TForm1::Button4Click() {
    bringToFront(Form2);
}

void TForm1::Button5Click() {
    m_state.PERIOD = "0";
    m_state.ODLEGLOSC = 0;
    m_readout->noteDistance(m_state.PERIOD);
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

void TForm1::MenuItem12Click() {
    openDataFile(QString());
}

void TForm1::openDataFile(const QString &path) {
    // One file job at a time, and none while closing. The file would replace the samples being saved, and whether
    // they are all safe is known only once the save has ended.
    if (m_save) {
        m_saveProgress->bringForward();
        showOpenNotice(QStringLiteral("The samples are being saved to %1. Open the data file once the save has ended.")
                           .arg(QDir::toNativeSeparators(m_save->path())));
        return;
    }
    if (m_open) {
        m_openProgress->bringForward();
        return;
    }
    if (m_closing != Closing::No || m_opening != Opening::No)
        return;
    if (Timer1->isActive()) {
        QMessageBox question(QMessageBox::Question, ErrorBox::title(),
                             QStringLiteral("The recording is running. Stop it and open a data file?"),
                             QMessageBox::NoButton, this);
        QPushButton *stopAndOpen = question.addButton(QStringLiteral("&Stop and open"), QMessageBox::AcceptRole);
        question.addButton(QMessageBox::Cancel);
        question.setDefaultButton(stopAndOpen);
        question.exec();
        if (question.clickedButton() != stopAndOpen)
            return;
        stopRecording();
    }
    m_openPath = path;
    m_openDiscards = false;
    continueOpening();
}

void TForm1::continueOpening() {
    if (m_unsavedSamples) {
        m_opening = Opening::Asking;
        QMessageBox question(QMessageBox::Question, ErrorBox::title(),
                             QStringLiteral("Samples recorded since the last save have not been saved to a file.\nSave "
                                            "them before opening a data file?"),
                             QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
        question.setDefaultButton(QMessageBox::Save);
        switch (question.exec()) {
        case QMessageBox::Save:
            m_opening = saveSamples() ? Opening::AfterSave : Opening::No;
            return;
        case QMessageBox::Discard:
            // They go only once the file has been read: a refused file leaves the recording as it was.
            m_openDiscards = true;
            break;
        default:
            m_opening = Opening::No;
            return;
        }
    }
    m_opening = Opening::No;
    QString path = m_openPath;
    if (path.isEmpty()) {
        const std::unique_ptr<QFileDialog> dialog(newOpenMeasurementFileDialog(this));
        if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
            return;
        path = dialog->selectedFiles().constFirst();
    }
    m_openReplaces = m_state.snapshot();
    m_open = new MeasurementReadJob(path, m_state.storeCapacity(), this);
    m_open->setStepHookForTesting(m_fileJobHook);
    m_openProgress = new FileJobDialog(*m_open, QStringLiteral("Opening %1").arg(QDir::toNativeSeparators(path)),
                                       QStringLiteral("%1 of about %2 rows read"), this);
    m_openProgress->setObjectName(QStringLiteral("OpenProgressDialog"));
    connect(m_open, &FileJob::finished, this, [this] { runGuarded([this] { openEnded(); }); });
    m_open->start();
}

void TForm1::openEnded() {
    MeasurementReadJob *job = std::exchange(m_open, nullptr);
    job->deleteLater();
    delete std::exchange(m_openProgress, nullptr);
    MeasurementReadJob::Outcome &outcome = job->outcome();
    MeasurementReadResult &result = outcome.read;
    const SampleSnapshot replaced = std::exchange(m_openReplaces, {});
    const bool recordedMeanwhile = m_state.samples() != replaced.block || m_state.T1 != replaced.count;
    const QString name = QFileInfo(job->path()).fileName();
    if (result.outcome == MeasurementReadResult::Outcome::Refused) {
        showOpenNotice(QStringLiteral("%1 was not opened.\n\n%2.").arg(name, result.message));
    } else if (result.ok() && recordedMeanwhile) {
        // A recording was started while the file was read: its samples are not given up for the file.
        showOpenNotice(QStringLiteral("%1 was not opened: a recording began while it was read.").arg(name));
    } else if (result.ok()) {
        adoptOpenedRecording(outcome);
    }
    if (m_closing == Closing::AfterCancelledJob) {
        m_closing = Closing::No;
        continueClosing();
    }
}

void TForm1::adoptOpenedRecording(MeasurementReadJob::Outcome &outcome) {
    MeasurementReadResult &opened = outcome.read;
    // The samples shown before are saved, or the user discarded them for this file.
    if (m_openDiscards)
        m_recovery->discard();
    // The file is their safe place: no recovery file is written for them, until samples are recorded onto them.
    m_recovery->follow(nullptr);
    m_recoveryFollows = false;
    const std::shared_ptr<SampleBlock> samples = opened.samples;
    m_state.adopt(std::move(opened.samples), opened.start, outcome.integrity);
    m_unsavedSamples = false;
    Form2->Chart1LineSeries1->Clear();
    Form2->Chart1BarSeries1->Clear();
    Form2->Chart1LineSeries1->AddStored(0, samples, 1, opened.rows);
    Form2->showFullRange();
    Form2->showIntegrity(m_state.integrity());
    // The readout shows the last sample, as if it had just arrived.
    m_state.CZAS = m_state.TIME[opened.rows];
    m_state.ODLEGLOSC = m_state.PERIODARRAY[opened.rows];
    m_state.PERIOD = QByteArray::number(m_state.ODLEGLOSC);
    m_state.TIME1 = QByteArray::number(m_state.CZAS);
    m_state.splitDeviceTime();
    m_readout->noteRead(m_state, true);
}

void TForm1::TrackBar1Change() {
    Timer1->setInterval(TrackBar1->value());
    Edit7->setText(QString::number(TrackBar1->value()));
}

void TForm1::Timer1Timer() {
    if (!SerialPort1->DataAvailable())
        return;
    const bool accepted = m_acquisition.take(SerialPort1->ReadData(), m_state.ODCZYT, m_state);
    if (accepted) {
        m_state.splitDeviceTime();
        storeAcceptedSample();
    } else {
        countRejectedRead();
    }
    // The fields show it when the screen can: a sample stored now is on the screen within one refresh.
    m_readout->noteRead(m_state, accepted);
}

void TForm1::storeSample(qint32 deviceTime, qint32 distance) {
    m_state.CZAS = deviceTime;
    m_state.ODLEGLOSC = distance;
    storeAcceptedSample();
}

void TForm1::storeAcceptedSample() {
    const qint32 x = m_state.XX;
    if (m_state.appendSample() == RecordingState::Append::Stored) {
        // Samples recorded onto an opened file's are in no file: the recovery file takes all of the recording, the
        // opened samples too, with the file's start line.
        if (!m_recoveryFollows) {
            m_recovery->follow(m_state.samples(), m_state.startTime());
            m_recoveryFollows = true;
        }
        // The point refers to the stored sample instead of keeping a copy of it, so a full store is not held twice.
        Form2->Chart1LineSeries1->AddStored(x, m_state.samples(), m_state.T1);
        Form2->showIntegrity(m_state.integrity());
        m_unsavedSamples = true;
        return;
    }
    if (m_state.takeFullNotice()) {
        showNotice(this, QMessageBox::Information,
                   QStringLiteral("The sample store is full: it holds %1 samples, and further samples are shown but "
                                  "not stored.\nSave the data to a file, then use Clear or Start to record again.")
                       .arg(m_state.storeCapacity()),
                   QStringLiteral("StoreFullNotice"));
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

void TForm1::passOverStaleBytes() {
    m_acquisition.startFresh(SerialPort1->discardReceived());
}

void TForm1::showOpenNotice(const QString &text) {
    showNotice(this, QMessageBox::Warning, text, QStringLiteral("OpenNotice"))
        ->setWindowTitle(QStringLiteral("Open data file"));
}

void TForm1::stopRecording() {
    setRecording(false);
    SerialPort1->stopWaitingForDevice();
}

void TForm1::resetRecording() {
    m_state.reset();
    m_recovery->follow(m_state.samples());
    m_recoveryFollows = true;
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
    const SampleSnapshot samples = m_state.snapshot();
    m_save = new ExportJob(path, m_state.startTime(), m_state.saveTime(), samples, this);
    m_save->setStepHookForTesting(m_fileJobHook);
    m_saveProgress =
        new FileJobDialog(*m_save, QStringLiteral("Saving the samples to %1").arg(QDir::toNativeSeparators(path)),
                          QStringLiteral("%1 of %2 rows written"), this);
    m_saveProgress->setObjectName(QStringLiteral("SaveProgressDialog"));
    // The recording's recovery file stays until this save has made its samples safe, whatever the recording does.
    m_recovery->saveStarted(samples.block);
    connect(m_save, &ExportJob::finished, this, [this] { runGuarded([this] { saveEnded(); }); });
    m_save->start();
    return true;
}

void TForm1::saveEnded() {
    // Still inside the job's signal: the job goes once control is back in the event loop.
    ExportJob *job = std::exchange(m_save, nullptr);
    job->deleteLater();
    delete std::exchange(m_saveProgress, nullptr);
    const ExportResult result = job->result();
    m_recovery->saveEnded(job->block().lock(), job->rows(), result.ok());
    // Closing that waited for this save goes on after a success, and after a cancellation it asked for; a failure, or
    // a stop in the progress dialog, keeps the program open. A question of closing that is open settles it itself.
    const bool closingGoesOn =
        m_closing == Closing::AfterCancelledJob || (m_closing == Closing::AfterSave && result.ok());
    if (m_closing == Closing::AfterSave || m_closing == Closing::AfterCancelledJob)
        m_closing = Closing::No;
    // Samples stored since the save command, or a new recording with samples, are still unsaved.
    if (result.ok() && job->writes(m_state.snapshot()))
        m_unsavedSamples = false;
    reportSaveOutcome(this, job->path(), result);
    if (closingGoesOn)
        continueClosing();
    // Opening that waited for this save goes on once the samples are safe.
    if (m_opening == Opening::AfterSave) {
        m_opening = Opening::No;
        if (result.ok())
            continueOpening();
    }
}

void TForm1::continueClosing() {
    if (!m_unsavedSamples) {
        endRun();
        return;
    }
    m_closing = Closing::Asking;
    QMessageBox question(
        QMessageBox::Question, ErrorBox::title(),
        QStringLiteral(
            "Samples recorded since the last save have not been saved to a file.\nSave them before closing?"),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
    question.setDefaultButton(QMessageBox::Save);
    switch (question.exec()) {
    case QMessageBox::Save:
        // The file is to hold every sample the window has shown: the recording ends here, as Stop ends it.
        stopRecording();
        m_closing = saveSamples() ? Closing::AfterSave : Closing::No;
        break;
    case QMessageBox::Discard:
        endRun();
        break;
    default:
        m_closing = Closing::No;
    }
}

void TForm1::askAboutRunningSave() {
    m_closing = Closing::Asking;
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
    if (answer == keepOpen) {
        m_closing = Closing::No;
    } else if (!m_save) {
        // The save ended while the question was open; closing goes on as if it had ended before.
        continueClosing();
    } else if (answer == cancel) {
        m_save->cancel();
        m_closing = Closing::AfterCancelledJob;
    } else {
        m_closing = Closing::AfterSave;
    }
}

void TForm1::endRun() {
    // Saved or not wanted: nothing is left for the next start to offer.
    m_recovery->discard();
    m_closing = Closing::Ended;
    close();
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
    showNotice(this, QMessageBox::Warning,
               QStringLiteral("This recording is not protected against a crash or a power cut: its recovery file "
                              "cannot be written (%1).\n\nThe recording goes on, and every sample is kept in memory as "
                              "before. Save the data to a file to keep it.")
                   .arg(reason),
               QStringLiteral("RecoveryNotice"));
}
