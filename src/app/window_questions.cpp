/*
 * Puts the questions that come up around saving, opening and closing to the user, and turns each
 * answer into a value the caller can branch on. The questions run modal dialogs, so the caller
 * waits inside the call until the user has answered. Progress dialogs work differently: each is
 * kept in m_progress under its job's address from the job's start to its end. Two callbacks pass
 * on that the recording was stopped or the run ended.
 */
#include "window_questions.h"

#include "error_box.h"
#include "file_job_dialog.h"
#include "measurement_file_dialog.h"
#include "notice_box.h"
#include "save_outcome.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include <memory>

// The window and the save dialog are not deleted here, so both must outlive this object's use of
// them. Both callbacks must hold a function, since calling an empty std::function throws.
WindowQuestions::WindowQuestions(QWidget *window, QFileDialog *saveDialog, std::function<void()> stopped,
                                 std::function<void()> ended)
    : m_window(window), m_saveDialog(saveDialog), m_stopped(std::move(stopped)), m_ended(std::move(ended)) {}

WindowQuestions::~WindowQuestions() {
    // Deletes the dialogs of jobs that have not been reported as ended; jobEnded has already taken
    // out the others, so none is deleted twice.
    qDeleteAll(m_progress);
}

// `before` completes the sentence: "closing" gives "Save them before closing?".
RecordingQuestions::Unsaved WindowQuestions::askAboutUnsaved(const QString &before) {
    QMessageBox question(
        QMessageBox::Question, ErrorBox::title(),
        QStringLiteral("Samples recorded since the last save have not been saved to a file.\nSave them before %1?")
            .arg(before),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, m_window);
    question.setDefaultButton(QMessageBox::Save);
    switch (question.exec()) {
    case QMessageBox::Save:
        return Unsaved::Save;
    case QMessageBox::Discard:
        return Unsaved::Discard;
    // Escape and the title bar's close button count as Cancel too, so dismissing the question
    // never discards samples.
    default:
        return Unsaved::Cancel;
    }
}

RecordingQuestions::Unsaved WindowQuestions::unsavedBeforeClosing() {
    return askAboutUnsaved(QStringLiteral("closing"));
}

RecordingQuestions::Unsaved WindowQuestions::unsavedBeforeOpening() {
    return askAboutUnsaved(QStringLiteral("opening a data file"));
}

bool WindowQuestions::stopToOpen() {
    QMessageBox question(QMessageBox::Question, ErrorBox::title(),
                         QStringLiteral("The recording is running. Stop it and open a data file?"),
                         QMessageBox::NoButton, m_window);
    QPushButton *stopAndOpen = question.addButton(QStringLiteral("&Stop and open"), QMessageBox::AcceptRole);
    question.addButton(QMessageBox::Cancel);
    question.setDefaultButton(stopAndOpen);
    question.exec();
    // With a button of its own making, exec's result does not name the answer, so the clicked
    // button is compared instead. The box owns its buttons, so this must happen while `question`
    // exists.
    return question.clickedButton() == stopAndOpen;
}

RecordingQuestions::RunningSave WindowQuestions::closingDuringSave(const QString &path) {
    QMessageBox question(QMessageBox::Question, ErrorBox::title(),
                         QStringLiteral("The samples are still being saved to %1.\nWait for the save to end before "
                                        "closing, or cancel it?")
                             .arg(QDir::toNativeSeparators(path)),
                         QMessageBox::NoButton, m_window);
    QPushButton *wait = question.addButton(QStringLiteral("&Wait"), QMessageBox::AcceptRole);
    QPushButton *cancel = question.addButton(QStringLiteral("&Cancel the save"), QMessageBox::DestructiveRole);
    QPushButton *keepOpen = question.addButton(QStringLiteral("&Keep the program open"), QMessageBox::RejectRole);
    question.setDefaultButton(wait);
    // Escape is tied to the answer that neither ends the program nor touches the save.
    question.setEscapeButton(keepOpen);
    question.exec();
    const QAbstractButton *answer = question.clickedButton();
    if (answer == keepOpen)
        return RunningSave::KeepOpen;
    return answer == cancel ? RunningSave::CancelSave : RunningSave::Wait;
}

QString WindowQuestions::saveTarget() {
    // An empty string tells the caller that no file was chosen.
    if (m_saveDialog->exec() != QDialog::Accepted || m_saveDialog->selectedFiles().isEmpty())
        return {};
    return m_saveDialog->selectedFiles().constFirst();
}

QString WindowQuestions::fileToOpen() {
    // A new dialog is made for each call and deleted on return, unlike the save dialog, which is
    // used again.
    const std::unique_ptr<QFileDialog> dialog(newOpenMeasurementFileDialog(m_window));
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return {};
    return dialog->selectedFiles().constFirst();
}

void WindowQuestions::jobStarted(FileJob &job, Job kind) {
    // A job must be started once only before it ends: a second insert would drop the first
    // dialog's pointer without deleting it.
    m_progress.insert(&job, watchFileJob(job, kind == Job::Save ? FileJobKind::Save : FileJobKind::Open, m_window));
}

void WindowQuestions::showJob(FileJob &job) {
    if (FileJobDialog *dialog = m_progress.value(&job))
        dialog->bringForward();
}

void WindowQuestions::jobEnded(FileJob &job) {
    // take() removes the entry as well, so showJob cannot reach a deleted dialog; for an unknown
    // job it gives null, and deleting null does nothing.
    delete m_progress.take(&job);
}

void WindowQuestions::saveEnded(const QString &path, const ExportResult &result) {
    reportSaveOutcome(m_window, path, result);
}

void WindowQuestions::notOpened(const QString &reason) {
    showNotice(m_window, QMessageBox::Warning, reason, QStringLiteral("OpenNotice"))
        ->setWindowTitle(QStringLiteral("Open data file"));
}

void WindowQuestions::recordingStopped() {
    m_stopped();
}

void WindowQuestions::runEnded() {
    m_ended();
}
