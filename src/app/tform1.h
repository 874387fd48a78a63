#pragma once

#include "acquisition_step.h"
#include "device_notice.h"
#include "file_job.h"
#include "measurement_read_job.h"
#include "recording_state.h"
#include "recovery_writer.h"
#include "ui_tform1.h"

#include <QMainWindow>

#include <memory>

class ExportJob;
class FileJobDialog;
class QFileDialog;
class ReadoutFields;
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
    // Lets a test hold the window's file jobs part way: each job started from now on runs the hook at its steps.
    void setFileJobHookForTesting(FileJob::StepHook hook) { m_fileJobHook = std::move(hook); }
    // Opens a saved measurement file as the recording, as the menu command does, with `path` chosen already (a file
    // dropped onto a window).
    void openDataFile(const QString &path);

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
    void MenuItem12Click();
    void Timer1Timer();
    void TrackBar1Change();

    void applyFonts();
    void connectHandlers();
    void toggleDiagnostics();
    void setRecording(bool on);
    void resetRecording();
    void storeAcceptedSample();
    void countRejectedRead();
    // Stops the recording, as Stop does.
    void stopRecording();
    // A recording begins with frames that arrive from now on: what waited while none ran is older than the command.
    void passOverStaleBytes();
    // Why a file was not opened, or cannot be now.
    void showOpenNotice(const QString &text);
    // Asks for the file and starts writing it; false when the user cancelled the save dialog. The outcome arrives in
    // saveEnded().
    bool saveSamples();
    // Runs on this thread once the save's work is done.
    void saveEnded();
    // The one step of closing, taken when the user asks to close and again when a save that closing waits for has
    // ended: the run ends only once no sample is left unsaved, or the user discarded them.
    void continueClosing();
    // Closing while a save runs: wait for it, cancel it, or keep the program open.
    void askAboutRunningSave();
    // The one step of opening a file, taken when the user asks and again when a save that opening waits for has
    // ended: the samples shown are saved or discarded first, then the file is read.
    void continueOpening();
    // Runs on this thread once the reading is done: the file becomes the recording, or the recording stays as it was.
    void openEnded();
    void adoptOpenedRecording(MeasurementReadJob::Outcome &outcome);
    // The one way out of the run once closing is settled. Whatever must go with the run (a recovery file of the
    // recording) goes here.
    void endRun();
    void showDeviceLost(const QString &device);
    void showDeviceBack(const QString &device);
    void startRecoveryFile(qint64 startedAtMs);
    void showRecordingUnprotected(const QString &reason);

    TSerialPort *SerialPort1;
    TickTimer *Timer1;
    QFileDialog *SaveDialog1;
    ReadoutFields *m_readout;
    RecordingState m_state;
    AcquisitionStep m_acquisition;
    bool m_unsavedSamples = false;
    // The save being written, and its progress dialog; null while none runs. One save at a time.
    ExportJob *m_save = nullptr;
    FileJobDialog *m_saveProgress = nullptr;
    // The file being read, and its progress dialog; null while none is read.
    MeasurementReadJob *m_open = nullptr;
    FileJobDialog *m_openProgress = nullptr;
    FileJob::StepHook m_fileJobHook;
    // Where opening a file stands: the path to open (empty: ask for it), whether the samples shown were discarded for
    // it, and whether it waits for the save of those samples.
    QString m_openPath;
    bool m_openDiscards = false;
    // The recording the file is to replace: if another one begins while the file is read, the file gives way.
    SampleSnapshot m_openReplaces;
    enum class Opening { No, Asking, AfterSave };
    Opening m_opening = Opening::No;
    // Where closing stands. While a question of closing is open it is Asking; a save the user chose to wait for
    // (or that the close question started) ends in continueClosing() if it succeeded, one that was cancelled to close
    // in any case; Ended once the run is over.
    enum class Closing { No, Asking, AfterSave, AfterCancelledJob, Ended };
    Closing m_closing = Closing::No;
    DeviceNotice m_deviceNotice{this};
    // Written as the samples arrive, so that a crash loses at most the last moments of the recording.
    std::unique_ptr<RecoveryWriter> m_recovery;
    // Whether the recovery file follows the current recording; an opened file's does not, until samples are added.
    bool m_recoveryFollows = true;
};

extern TForm1 *Form1;

class TForm2;

// What the windows tell each other once they all exist: the main window opens a file dropped onto the chart window.
void connectWindows(TForm1 &main, TForm2 &chart);
