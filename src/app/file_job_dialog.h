#pragma once

#include <QDialog>
#include <QTimer>

class FileJob;
class QLabel;
class QProgressBar;
class QPushButton;

// What a file job does, for the words of its progress.
enum class FileJobKind { Save, Open, RecoveredSave };

// The one way a file job gets its face: a FileJobDialog with the words of its kind, named for tests as
// "SaveProgressDialog" or "OpenProgressDialog". The caller deletes it once the job has ended.
class FileJobDialog;
FileJobDialog *watchFileJob(FileJob &job, FileJobKind kind, QWidget *parent);

// The face of a file job that takes a while: what it does, how far it is, and Cancel. A job that ends within half a
// second never shows it. It is not modal, so the recording and every command stay at hand meanwhile; it answers the
// job's questions, and the job's owner destroys it when the job ends.
class FileJobDialog : public QDialog {
    Q_OBJECT
public:
    // `heading` says what the job does; `progressText` shows how far it is, with %1 what is done and %2 the total.
    FileJobDialog(FileJob &job, const QString &heading, const QString &progressText, QWidget *parent);

    // Shows the dialog in front now, however long the job has run.
    void bringForward();

protected:
    // Cancel, Escape and the window's close button stop the job. The dialog stays until the job has ended, which takes
    // until its current step, or the flush to the disk, is done.
    void reject() override;

private:
    void showProgress();
    void askInPlace();

    FileJob &m_job;
    QString m_progressText;
    QLabel *m_progressLabel;
    QProgressBar *m_bar;
    QPushButton *m_cancel;
    QTimer m_showDelay;
    QTimer m_refresh;
};
