#pragma once

#include "device_notice.h"
#include "file_job.h"
#include "recording_view.h"
#include "sample_block.h"
#include "ui_tform1.h"

#include <QMainWindow>

#include <functional>
#include <memory>

class QFileDialog;
class ReadoutFields;
class RecordingFeed;
class RecordingFlows;
class RecordingSession;
class TSerialPort;
class WindowQuestions;

// The main window: every command, and the live readout. The recording is the engine's (RecordingSession), which the
// window owns; the window gives it commands and shows what it publishes.
class TForm1 : public QMainWindow, private Ui::TForm1 {
    Q_OBJECT
public:
    // A smaller store than the program's fills up in a few samples, for trying what happens then.
    explicit TForm1(QWidget *parent = nullptr, qint32 storeCapacity = SampleBlock::storeCapacity);
    ~TForm1() override;

    // The recording as it is now.
    RecordingView recording() const;
    // The recording engine, for a test or a benchmark that drives it directly.
    RecordingSession &session() { return *m_session; }
    // What a frame bringing these samples does, without a device: they are stored, shown and protected by the
    // recovery file. Benchmarks fill the store through it; `sample(k)` gives the k-th of `count`, k from 0.
    void storeSamples(qint32 count, const std::function<std::pair<qint32, qint32>(qint32)> &sample);
    void storeSample(qint32 deviceTime, qint32 distance);
    // Lets a test hold the window's file jobs part way: each job started from now on runs the hook at its steps.
    void setFileJobHookForTesting(FileJob::StepHook hook);
    // Opens a saved measurement file as the recording, as the menu command does, with `path` chosen already (a file
    // dropped onto a window).
    void openDataFile(const QString &path);
    // Saves samples of a recording as a file of their own, as "Save range" in the chart window asks.
    void saveRange(const SampleSnapshot &range, const ClockTime &start);

signals:
    // The recording as it is now, at most once per refresh of the screen: for the chart window.
    void recordingShown(const RecordingView &view);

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
    void TrackBar1Change();

    void applyFonts();
    void connectHandlers();
    void toggleDiagnostics();
    // The caption names what a click will do.
    void showRecording(bool on);
    // Stops the recording, as Stop does.
    void stopRecording();
    // The recording was stopped: the window shows it, and a lost device is no longer waited for.
    void showStopped();
    // The one way out of the run once closing is settled.
    void endRun();
    void showDeviceLost(const QString &device);
    void showDeviceBack(const QString &device);
    void showStoreFull(qint32 capacity);
    void showRecordingUnprotected(const QString &reason);

    TSerialPort *SerialPort1;
    QFileDialog *SaveDialog1;
    const qint32 m_storeCapacity;
    std::unique_ptr<RecordingSession> m_session;
    ReadoutFields *m_readout = nullptr;
    RecordingFeed *m_feed = nullptr;
    std::unique_ptr<WindowQuestions> m_questions;
    RecordingFlows *m_flows = nullptr;
    bool m_ended = false;
    DeviceNotice m_deviceNotice{this};
};

extern TForm1 *Form1;

class TForm2;

// What the windows tell each other once they all exist: the chart window shows the recording, and the main window
// opens a file dropped onto the chart window and saves the range of samples it asks for.
void connectWindows(TForm1 &main, TForm2 &chart);
