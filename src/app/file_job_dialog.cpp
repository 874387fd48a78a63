/*
 * Shows the progress of a running file job and passes the user's decisions back to it. The
 * constructor starts a delay timer that brings the dialog up by itself; from then on a second
 * timer polls the job for its numbers. Cancelling only asks the job to stop and freezes the
 * display, and the job's question about writing in place is answered from a separate message box.
 * The job is held by reference, so it must outlive the dialog's use of it.
 */
#include "file_job_dialog.h"

#include "error_box.h"
#include "file_job.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <chrono>

namespace {

using namespace std::chrono_literals;

// A job quicker than this shows no window at all; a slower one shows that the program is busy and can be stopped.
constexpr auto showDelay = 500ms;
// Often enough for the numbers to move smoothly, rarely enough to cost the recording nothing.
constexpr auto refreshInterval = 100ms;

} // namespace

FileJobDialog *watchFileJob(FileJob &job, FileJobKind kind, QWidget *parent) {
    const QString path = QDir::toNativeSeparators(job.path());
    // Each kind needs its own case below: without one the pointer would still be null when the
    // object name is set.
    FileJobDialog *dialog = nullptr;
    switch (kind) {
    case FileJobKind::Save:
        dialog = new FileJobDialog(job, QStringLiteral("Saving the samples to %1").arg(path),
                                   QStringLiteral("%1 of %2 rows written"), parent);
        break;
    case FileJobKind::Open:
        dialog = new FileJobDialog(job, QStringLiteral("Opening %1").arg(path),
                                   QStringLiteral("%1 of about %2 rows read"), parent);
        break;
    case FileJobKind::RecoveredSave:
        dialog = new FileJobDialog(job, QStringLiteral("Saving the recovered samples to %1").arg(path),
                                   QStringLiteral("%1 of %2 rows written"), parent);
        break;
    }
    // Replaces the general name given by the constructor; both kinds of save share one name.
    dialog->setObjectName(kind == FileJobKind::Open ? QStringLiteral("OpenProgressDialog")
                                                    : QStringLiteral("SaveProgressDialog"));
    return dialog;
}

FileJobDialog::FileJobDialog(FileJob &job, const QString &heading, const QString &progressText, QWidget *parent)
    : QDialog(parent), m_job(job), m_progressText(progressText), m_progressLabel(new QLabel(this)),
      m_bar(new QProgressBar(this)), m_cancel(new QPushButton(QStringLiteral("Cancel"), this)) {
    setObjectName(QStringLiteral("FileJobDialog"));
    setWindowTitle(ErrorBox::title());
    setModal(false);
    auto *layout = new QVBoxLayout(this);
    auto *target = new QLabel(heading);
    target->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(target);
    layout->addWidget(m_progressLabel);
    // Without a total there is nothing to count towards, and the bar shows only that the program is busy.
    m_bar->setRange(0, int(job.total()));
    m_bar->setTextVisible(false);
    layout->addWidget(m_bar);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(m_cancel, QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::rejected, this, &FileJobDialog::reject);
    layout->addWidget(buttons);
    setMinimumWidth(420);

    m_showDelay.setSingleShot(true);
    m_showDelay.setInterval(showDelay);
    connect(&m_showDelay, &QTimer::timeout, this, &FileJobDialog::bringForward);
    // The delay runs from construction, so the caller need not call show().
    m_showDelay.start();
    m_refresh.setInterval(refreshInterval);
    connect(&m_refresh, &QTimer::timeout, this, &FileJobDialog::showProgress);
    connect(&job, &FileJob::questionAsked, this, [this](JobQuestion question) {
        if (question == JobQuestion::WriteInPlace)
            askInPlace();
    });
}

void FileJobDialog::bringForward() {
    // Without this, a call before the delay is over would be followed by a second one that raises
    // the window again.
    m_showDelay.stop();
    // Once cancelled, the dialog keeps saying so.
    if (m_cancel->isEnabled()) {
        // Fills in the numbers at once, as the first tick comes only after a full interval.
        showProgress();
        m_refresh.start();
    }
    show();
    raise();
    activateWindow();
}

// Does not call QDialog::reject(), which would hide the dialog. It can run more than once, since
// Escape still arrives after the button is disabled.
void FileJobDialog::reject() {
    m_job.cancel();
    // The disabled button also serves as the mark of a cancelled job, which bringForward() checks.
    m_cancel->setEnabled(false);
    m_progressLabel->setText(QStringLiteral("Cancelling..."));
    // Another tick would overwrite the text just set with row counts.
    m_refresh.stop();
}

void FileJobDialog::showProgress() {
    const qint64 done = m_job.done();
    // The first arg() fills %1 and the second %2: 500 and 2000 give "500 of 2000 rows written".
    m_progressLabel->setText(m_progressText.arg(done).arg(m_job.total()));
    // Read again on each tick, so the bar follows a total that changes while the job runs.
    m_bar->setMaximum(int(m_job.total()));
    m_bar->setValue(int(done));
}

// The box belongs to the dialog's parent, because the question can come while the dialog itself is
// still hidden.
void FileJobDialog::askInPlace() {
    QMessageBox question(
        QMessageBox::Warning, ErrorBox::title(),
        QStringLiteral("The folder of %1 does not allow new files, so the file can only be written in place. Until the "
                       "save is complete the file no longer holds what it held before: if the save fails or is "
                       "cancelled, the old contents are lost.\n\nWrite the file in place?")
            .arg(QDir::toNativeSeparators(m_job.path())),
        QMessageBox::Yes | QMessageBox::No, parentWidget());
    question.setObjectName(QStringLiteral("InPlaceQuestion"));
    question.setDefaultButton(QMessageBox::No);
    // Anything but Yes, Escape included, answers no, so the old contents are given up only on an
    // explicit choice.
    m_job.answer(question.exec() == QMessageBox::Yes);
}
