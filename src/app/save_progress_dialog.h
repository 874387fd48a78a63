#pragma once

#include <QDialog>
#include <QTimer>

class ExportJob;
class QLabel;
class QProgressBar;
class QPushButton;

// The progress of a save that takes a while: rows written of all, with Cancel. A save that ends within half a second
// never shows it. It is not modal, so the recording and every command stay at hand while the file is written; the
// save's owner destroys it when the save ends.
class SaveProgressDialog : public QDialog {
    Q_OBJECT
public:
    SaveProgressDialog(ExportJob &job, QWidget *parent);

    // Shows the dialog in front now, however long the save has run.
    void bringForward();

protected:
    // Cancel, Escape and the window's close button stop the save. The dialog stays until the save has ended, which
    // takes until the current block, or the flush to the disk, is done.
    void reject() override;

private:
    void showProgress();

    ExportJob &m_job;
    QLabel *m_rowsText;
    QProgressBar *m_bar;
    QPushButton *m_cancel;
    QTimer m_showDelay;
    QTimer m_refresh;
};
