#include "save_progress_dialog.h"

#include "error_box.h"
#include "export_job.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <chrono>

namespace {

using namespace std::chrono_literals;

// A save quicker than this shows no window at all; a slower one shows that the program is busy and can be stopped.
constexpr auto showDelay = 500ms;
// Often enough for the numbers to move smoothly, rarely enough to cost the recording nothing.
constexpr auto refreshInterval = 100ms;

} // namespace

SaveProgressDialog::SaveProgressDialog(ExportJob &job, QWidget *parent)
    : QDialog(parent), m_job(job), m_rowsText(new QLabel(this)), m_bar(new QProgressBar(this)),
      m_cancel(new QPushButton(QStringLiteral("Cancel"), this)) {
    setObjectName(QStringLiteral("SaveProgressDialog"));
    setWindowTitle(ErrorBox::title());
    setModal(false);
    auto *layout = new QVBoxLayout(this);
    auto *target = new QLabel(QStringLiteral("Saving the samples to %1").arg(QDir::toNativeSeparators(job.path())));
    target->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(target);
    layout->addWidget(m_rowsText);
    // Without samples there is nothing to count, and the bar shows only that the program is busy.
    m_bar->setRange(0, int(job.rows()));
    m_bar->setTextVisible(false);
    layout->addWidget(m_bar);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(m_cancel, QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::rejected, this, &SaveProgressDialog::reject);
    layout->addWidget(buttons);
    setMinimumWidth(420);

    m_showDelay.setSingleShot(true);
    m_showDelay.setInterval(showDelay);
    connect(&m_showDelay, &QTimer::timeout, this, &SaveProgressDialog::bringForward);
    m_showDelay.start();
    m_refresh.setInterval(refreshInterval);
    connect(&m_refresh, &QTimer::timeout, this, &SaveProgressDialog::showProgress);
}

void SaveProgressDialog::bringForward() {
    m_showDelay.stop();
    // Once cancelled, the dialog keeps saying so.
    if (m_cancel->isEnabled()) {
        showProgress();
        m_refresh.start();
    }
    show();
    raise();
    activateWindow();
}

void SaveProgressDialog::reject() {
    m_job.cancel();
    m_cancel->setEnabled(false);
    m_rowsText->setText(QStringLiteral("Cancelling..."));
    m_refresh.stop();
}

void SaveProgressDialog::showProgress() {
    const qint64 written = m_job.rowsWritten();
    m_rowsText->setText(QStringLiteral("%1 of %2 rows written").arg(written).arg(m_job.rows()));
    m_bar->setValue(int(written));
}
