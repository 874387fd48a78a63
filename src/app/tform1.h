#pragma once

#include "acquisition_step.h"
#include "device_notice.h"
#include "recording_state.h"
#include "recovery_writer.h"
#include "ui_tform1.h"

#include <QMainWindow>

#include <memory>

class ExportJob;
class QFileDialog;
class SaveProgressDialog;
class TickTimer;
class TSerialPort;

// The main window: the live readout, every command, and the recording state with its sample store.
class TForm1 : public QMainWindow, private Ui::TForm1 {
    Q_OBJECT
public:
    // A smaller store than the program's fills up in a few samples, for trying what happens then.
    explicit TForm1(QWidget *parent = nullptr, qint32 storeCapacity = RecordingState::capacity);
    ~TForm1() override;

    const RecordingState &recording() const { return m_state; }
    // What a tick does with an accepted frame, without the readout: the sample is stored, plotted and protected by the
    // recovery file. Benchmarks fill the store through it.
    void storeSample(qint32 deviceTime, qint32 distance);

protected:
    void closeEvent(QCloseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void FormCreate();
    void FormDblClick();
    void Image1Click();
    void Label1Click();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void MenuItem2Click();
    void MenuItem3Click();
    void MenuItem5Click();
    void MenuItem6Click();
    void MenuItem8Click();
    void MenuItem9Click();
    void MenuItem11Click();
    void Timer1Timer();
    void TrackBar1Change();

    void applyFonts();
    void connectHandlers();
    void toggleDiagnostics();
    void setRecording(bool on);
    void resetRecording();
    void storeAcceptedSample();
    void countRejectedRead();
    // Asks for the file and starts writing it; false when the user cancelled the save dialog. The outcome arrives in
    // saveEnded().
    bool saveSamples();
    // Runs on this thread once the save's thread is done; a failed save throws.
    void saveEnded();
    // Asks what to do with samples recorded since the last save; true when the run may end now. Save answers later:
    // the run ends once the file is complete and good.
    bool mayClose();
    // Closing while a save runs: wait for it, cancel it, or keep the program open.
    void askAboutRunningSave();
    // The one way out of the run once the close question is settled: the samples were saved, discarded, or none were
    // unsaved. Whatever must go with the run (a recovery file of the recording) goes here.
    void endRun();
    void showDeviceLost(const QString &device);
    void showDeviceBack(const QString &device);
    void startRecoveryFile(qint64 startedAtMs);
    void showRecordingUnprotected(const QString &reason);

    TSerialPort *SerialPort1;
    TickTimer *Timer1;
    QFileDialog *SaveDialog1;
    RecordingState m_state;
    AcquisitionStep m_acquisition;
    bool m_unsavedSamples = false;
    // The save being written, and its progress dialog; null while none runs. One save at a time.
    ExportJob *m_save = nullptr;
    SaveProgressDialog *m_saveProgress = nullptr;
    // What the end of the running save leads to: nothing more, the close question again, or the end of the run.
    enum class AfterSave { KeepRunning, CloseAgain, EndRun };
    AfterSave m_afterSave = AfterSave::KeepRunning;
    DeviceNotice m_deviceNotice{this};
    // Written as the samples arrive, so that a crash loses at most the last moments of the recording.
    std::unique_ptr<RecoveryWriter> m_recovery;
};

extern TForm1 *Form1;
