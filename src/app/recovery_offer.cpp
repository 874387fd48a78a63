#include "recovery_offer.h"

#include "clock_time.h"
#include "error_box.h"
#include "export_file.h"
#include "measurement_file_dialog.h"
#include "recovery_folder.h"
#include "recovery_format.h"

#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QThread>

#include <memory>

namespace {

QString dateTimeText(qint64 msSinceEpoch) {
    return QDateTime::fromMSecsSinceEpoch(msSinceEpoch).toString(QStringLiteral("yyyy-MM-dd' at 'HH:mm:ss"));
}

RecoveredRecording readFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Mapped rather than read: a recording of millions of samples need not be held twice.
    if (const uchar *mapped = file.map(0, file.size()))
        return readRecovery(QByteArrayView(mapped, file.size()));
    return readRecovery(file.readAll());
}

QString questionText(const RecoveredRecording &recording) {
    return QStringLiteral("A recording was not saved when the program last ended.\n\nThat run started on %1. The "
                          "recording holds %2 samples; the last one arrived on %3.\n\nSave it to a file?")
        .arg(dateTimeText(recording.header.runStartedAtMs), QString::number(recording.sampleCount()),
             dateTimeText(recording.lastWrittenAtMs));
}

// The path the user chose, or empty when the dialog was cancelled.
QString askForTarget(QWidget *parent) {
    const std::unique_ptr<QFileDialog> dialog(newMeasurementFileDialog(parent));
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return {};
    return dialog->selectedFiles().constFirst();
}

// The file as the run that recorded it would have saved it, with this save's time as its end line. Written on a thread
// of its own: the window stays responsive however slow the disk.
ExportResult saveRecording(const QString &path, const RecoveredRecording &recording) {
    const ClockTime end = ClockTime::now();
    ExportResult result;
    QThread *writer = QThread::create([&] {
        result = writeMeasurementFile(path, recording.header.runStart, end, recording.times, recording.distances);
    });
    QEventLoop waiting;
    QObject::connect(writer, &QThread::finished, &waiting, &QEventLoop::quit);
    writer->start();
    waiting.exec(QEventLoop::ExcludeUserInputEvents);
    writer->wait();
    delete writer;
    return result;
}

enum class Outcome { Done, Kept };

Outcome offer(QWidget *parent, const RecoveredRecording &recording) {
    for (;;) {
        QMessageBox question(QMessageBox::Question, ErrorBox::title(), questionText(recording),
                             QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
        question.setObjectName(QStringLiteral("RecoveryQuestion"));
        question.setDefaultButton(QMessageBox::Save);
        switch (question.exec()) {
        case QMessageBox::Save: {
            const QString target = askForTarget(parent);
            if (target.isEmpty())
                continue;
            const ExportResult result = saveRecording(target, recording);
            if (!result.ok()) {
                ErrorBox::report(result.message);
                return Outcome::Kept;
            }
            return Outcome::Done;
        }
        case QMessageBox::Discard:
            return Outcome::Done;
        default:
            return Outcome::Kept;
        }
    }
}

} // namespace

void offerLeftRecordings(QWidget *parent) {
    QStringList unknown;
    for (const LeftRecording &left : leftRecordings(recoveryFolder())) {
        const RecoveredRecording recording = readFile(left.path);
        if (recording.status == RecoveredRecording::Status::UnknownVersion) {
            unknown.append(QDir::toNativeSeparators(left.path));
            continue;
        }
        // Nothing to offer: a run that died before its first sample was written whole.
        if (recording.sampleCount() == 0 || offer(parent, recording) == Outcome::Done)
            removeRecoveryFile(left.path);
    }
    if (!unknown.isEmpty()) {
        QMessageBox notice(QMessageBox::Information, ErrorBox::title(),
                           QStringLiteral("These recovery files were written by another version of the program. They "
                                          "are left as they are:\n\n") +
                               unknown.join(QLatin1Char('\n')),
                           QMessageBox::Ok, parent);
        notice.setObjectName(QStringLiteral("RecoveryVersionNotice"));
        notice.exec();
    }
}
