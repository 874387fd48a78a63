#include "tform1.h"

#include "designed_typeface.h"
#include "dropped_file.h"
#include "handler_guard.h"
#include "measurement_file_dialog.h"
#include "notice_box.h"
#include "readout_fields.h"
#include "recording_feed.h"
#include "recording_flows.h"
#include "recording_port.h"
#include "recording_session.h"
#include "recovery_folder.h"
#include "tcomsetupfrm.h"
#include "tform2.h"
#include "tform3.h"
#include "tserialport.h"
#include "window_questions.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTime>

TForm1 *Form1 = nullptr;

void connectWindows(TForm1 &main, TForm2 &chart) {
    QObject::connect(&chart, &TForm2::fileDropped, &main,
                     [&main](const QString &path) { runGuarded([&] { main.openDataFile(path); }); });
    QObject::connect(&chart, &TForm2::rangeSaveAsked, &main,
                     [&main](const SampleSnapshot &range, const ClockTime &start) {
                         runGuarded([&] { main.saveRange(range, start); });
                     });
    QObject::connect(&main, &TForm1::recordingShown, &chart,
                     [&chart](const RecordingView &view) { runGuarded([&] { chart.showRecording(view); }); });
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
    : QMainWindow(parent), SerialPort1(new TSerialPort(this)), SaveDialog1(newMeasurementFileDialog(this)),
      m_storeCapacity(storeCapacity) {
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
    SerialPort1->setSetupDialog(comSetupDialog(this));
    SaveDialog1->setObjectName(QStringLiteral("SaveDialog1"));

    m_readout = new ReadoutFields({.hours = Edit4,
                                   .minutes = Edit3,
                                   .seconds = Edit2,
                                   .milliseconds = Edit1,
                                   .distance = Edit5,
                                   .deviceTime = Edit8,
                                   .rawText = Edit6},
                                  this);
    FormCreate();
    connectHandlers();
    // The slider's position in the layout is the one source of the period: the recording and its display follow it.
    TrackBar1Change();
}

TForm1::~TForm1() {
    // The port is a child and closes only after the members are gone; its closing must not reach them.
    SerialPort1->disconnect(this);
    // The flows and the feed go before the engine they use.
    delete m_flows;
    delete m_feed;
}

// The recording engine begins with the window, and with it the run's start time.
void TForm1::FormCreate() {
    const qint64 startedAtMs = QDateTime::currentMSecsSinceEpoch();
    m_session = std::make_unique<RecordingSession>(RecordingSession::Setup{.storeCapacity = m_storeCapacity,
                                                                           .recoveryFolder = recoveryFolder(),
                                                                           .runStart = ClockTime::now(),
                                                                           .runStartedAtMs = startedAtMs,
                                                                           .periodMs = TrackBar1->value()});
    m_feed = new RecordingFeed(*m_session, this);
    m_questions = std::make_unique<WindowQuestions>(
        this, SaveDialog1, [this] { showStopped(); }, [this] { endRun(); });
    m_flows = new RecordingFlows(
        *m_session, *m_questions, m_storeCapacity, [](const std::function<void()> &step) { runGuarded(step); }, this);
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
    connectGuarded(TrackBar1, &QSlider::valueChanged, this, &TForm1::TrackBar1Change);
    feedRecordingFrom(*SerialPort1, *m_session, this);
    connect(SerialPort1, &TSerialPort::deviceLost, this,
            [this](const QString &device) { runGuarded([&] { showDeviceLost(device); }); });
    connect(SerialPort1, &TSerialPort::deviceBack, this,
            [this](const QString &device) { runGuarded([&] { showDeviceBack(device); }); });
    connect(SerialPort1, &TSerialPort::waitForDeviceEnded, this, [this] { m_deviceNotice.waitEnded(); });
    connect(m_feed, &RecordingFeed::readoutTaken, m_readout, &ReadoutFields::show);
    connect(m_feed, &RecordingFeed::viewTaken, this, &TForm1::recordingShown);
    connect(m_session.get(), &RecordingSession::storeFull, this,
            [this](qint32 capacity) { runGuarded([&] { showStoreFull(capacity); }); });
    connect(m_session.get(), &RecordingSession::recordingUnprotected, this,
            [this](const QString &reason) { runGuarded([&] { showRecordingUnprotected(reason); }); });
}

void TForm1::closeEvent(QCloseEvent *event) {
    if (m_ended) {
        event->accept();
        return;
    }
    // Whatever closing leads to, the flows settle it; a run that ended meanwhile closes.
    event->ignore();
    runGuarded([this] { m_flows->close(); });
    if (m_ended)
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
    if (!m_session->isRecording()) {
        m_session->resume();
        showRecording(true);
    }
}

void TForm1::Button2Click() {
    m_flows->save();
}

void TForm1::Button3Click() {
    if (m_session->isRecording()) {
        stopRecording();
        return;
    }
    m_session->start();
    showRecording(true);
    m_feed->takeNow();
}

void TForm1::Button4Click() {
    bringToFront(Form2);
}

void TForm1::Button5Click() {
    m_session->clear();
    m_feed->takeNow();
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
    if (!m_session->isRecording())
        Button3->click();
}

void TForm1::MenuItem9Click() {
    if (m_session->isRecording())
        Button3->click();
}

void TForm1::MenuItem11Click() {
    Button2->click();
}

void TForm1::MenuItem12Click() {
    openDataFile(QString());
}

void TForm1::openDataFile(const QString &path) {
    m_flows->open(path);
}

void TForm1::saveRange(const SampleSnapshot &range, const ClockTime &start) {
    m_flows->saveRange(range, start);
}

void TForm1::TrackBar1Change() {
    m_session->setPeriod(TrackBar1->value());
    Edit7->setText(QString::number(TrackBar1->value()));
}

RecordingView TForm1::recording() const {
    return m_session->view();
}

void TForm1::storeSamples(qint32 count, const std::function<std::pair<qint32, qint32>(qint32)> &sample) {
    m_session->storeSamples(count, sample);
}

void TForm1::storeSample(qint32 deviceTime, qint32 distance) {
    storeSamples(1, [&](qint32) { return std::pair{deviceTime, distance}; });
}

void TForm1::setFileJobHookForTesting(FileJob::StepHook hook) {
    m_flows->setFileJobHookForTesting(std::move(hook));
}

void TForm1::showRecording(bool on) {
    Button3->setText(on ? QStringLiteral("Stop") : QStringLiteral("Start"));
}

void TForm1::stopRecording() {
    m_session->stop();
    showStopped();
}

void TForm1::showStopped() {
    showRecording(false);
    SerialPort1->stopWaitingForDevice();
}

void TForm1::endRun() {
    m_ended = true;
    close();
    QCoreApplication::quit();
}

// The samples before and after the loss stay one recording; only the chart shows where it was interrupted.
void TForm1::showDeviceLost(const QString &device) {
    m_deviceNotice.deviceLost(device, QTime::currentTime(), m_session->isRecording());
}

void TForm1::showDeviceBack(const QString &device) {
    m_deviceNotice.deviceBack(device, QTime::currentTime());
}

void TForm1::showStoreFull(qint32 capacity) {
    showNotice(this, QMessageBox::Information,
               QStringLiteral("The sample store is full: it holds %1 samples, and further samples are shown but "
                              "not stored.\nSave the data to a file, then use Clear or Start to record again.")
                   .arg(capacity),
               QStringLiteral("StoreFullNotice"));
}

// The recording tells once per recording. A box per sample would bury the user, and a modal one would stop the
// readout.
void TForm1::showRecordingUnprotected(const QString &reason) {
    showNotice(this, QMessageBox::Warning,
               QStringLiteral("This recording is not protected against a crash or a power cut: its recovery file "
                              "cannot be written (%1).\n\nThe recording goes on, and every sample is kept in memory as "
                              "before. Save the data to a file to keep it.")
                   .arg(reason),
               QStringLiteral("RecoveryNotice"));
}
