#pragma once

#include "recording_questions.h"

#include <QHash>

#include <functional>

class FileJobDialog;
class QFileDialog;
class QWidget;

// The main window's answers to the recording's flows: message boxes for the questions, the file dialogs for the
// choices, a progress dialog for each file job, and notices for what went wrong. What the window itself must do
// when the flows stop the recording or end the run, it is told through the two callbacks.
class WindowQuestions : public RecordingQuestions {
public:
    WindowQuestions(QWidget *window, QFileDialog *saveDialog, std::function<void()> stopped,
                    std::function<void()> ended);
    ~WindowQuestions() override;
    Q_DISABLE_COPY_MOVE(WindowQuestions)

    Unsaved unsavedBeforeClosing() override;
    Unsaved unsavedBeforeOpening() override;
    bool stopToOpen() override;
    RunningSave closingDuringSave(const QString &path) override;
    QString saveTarget() override;
    QString fileToOpen() override;
    void jobStarted(FileJob &job, Job kind) override;
    void showJob(FileJob &job) override;
    void jobEnded(FileJob &job) override;
    void saveEnded(const QString &path, const ExportResult &result) override;
    void notOpened(const QString &reason) override;
    void recordingStopped() override;
    void runEnded() override;

private:
    Unsaved askAboutUnsaved(const QString &before);

    QWidget *m_window;
    QFileDialog *m_saveDialog;
    std::function<void()> m_stopped;
    std::function<void()> m_ended;
    QHash<FileJob *, FileJobDialog *> m_progress;
};
