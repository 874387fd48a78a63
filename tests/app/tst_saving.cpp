#include "app_windows.h"
#include "error_box.h"
#include "export_file.h"
#include "export_job.h"
#include "file_dialog_keys.h"
#include "file_size_limit.h"
#include "port_session.h"
#include "pty_device.h"
#include "recovery_lock.h"
#include "running_save.h"
#include "save_gate.h"
#include "timer_turns.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QSlider>
#include <QTemporaryDir>
#include <QThread>

#include <optional>

namespace {

QByteArray contents(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &data) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// Everything in a folder, hidden files included: an unfinished save's file starts with a dot.
QStringList entries(const QString &folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

void clickButton(QWidget *window, const QString &text) {
    for (auto *button : window->findChildren<QAbstractButton *>()) {
        if (button->text().remove(QLatin1Char('&')) == text) {
            button->click();
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no button ") + text));
}

} // namespace

class SavingTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void savesTheRecordedSamples();
    void savingAgainOffersTheDialogAgain();
    void cancelWritesNothing();
    void replacingAFileAsksFirst();
    void failedSaveIsReportedAndLosesNothing_data();
    void failedSaveIsReportedAndLosesNothing();
    void cancelLeavesTheOldFileAsItWas();
    void recordingGoesOnWhileSaving();
    void closingAsksAboutUnsavedSamples_data();
    void closingAsksAboutUnsavedSamples();
    void closingDuringASave_data();
    void closingDuringASave();
    void closingRightAfterTheFileIsInPlace();
    void recordingReplacedDuringASave_data();
    void recordingReplacedDuringASave();

private:
    // Records three samples through a pseudo-terminal device.
    void record(AppWindows &windows);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<PtyDevice> m_device;
};

void SavingTest::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    m_device = std::make_unique<PtyDevice>();
    QVERIFY(m_device->isValid());
}

void SavingTest::record(AppWindows &windows) {
    windows.in1<QSlider>("TrackBar1")->setValue(1);
    QCOMPARE(runPortCommand(windows, m_device->path()), QStringList());
    const QByteArray frames[] = {"YY678T12345E", "YY680T12445E", "YY1024T12545E"};
    for (int i = 0; i < 3; ++i) {
        m_device->write(frames[i]);
        QTRY_COMPARE(windows.form1.recording().T1, i + 1);
    }
}

void SavingTest::savesTheRecordedSamples() {
    AppWindows windows;
    record(windows);
    const QString typed = m_dir->filePath(QStringLiteral("run1"));
    QString title;
    QString proposed;
    ModalDriver driver([&](QWidget *dialog) {
        title = dialog->windowTitle();
        proposed = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
        typeFileName(dialog, typed);
        return false;
    });
    windows.in1<QPushButton>("Button2")->click();
    QCOMPARE(title, QStringLiteral("Save file as"));
    QCOMPARE(proposed, QStringLiteral("vorn_data.csv"));
    waitForSaveEnd(windows);

    const RecordingView state = windows.form1.recording();
    const auto line = [](const ClockTime &t) -> QByteArray {
        return L0(t.hour).toLatin1() + ':' + L0(t.minute).toLatin1() + ':' + L0(t.second).toLatin1() + ':' +
               QByteArray::number(t.hundredths);
    };
    const QByteArray expected =
        "Start time:" + line(state.startTime()) + "\r\nEnd time:" + line(state.saveTime) +
        "\r\nLP       ;      czas w ms        ;      odleglosc\r\n1; 12345;678\r\n2; 12445;680\r\n3; 12545;1024\r\n";
    // A name typed without an extension gets ".csv".
    QCOMPARE(contents(typed + QStringLiteral(".csv")), expected);
}

// The save dialog is kept for the whole run; each save shows it anew, and each file gets every sample so far.
void SavingTest::savingAgainOffersTheDialogAgain() {
    AppWindows windows;
    record(windows);
    const QStringList targets{m_dir->filePath(QStringLiteral("first.csv")),
                              m_dir->filePath(QStringLiteral("second.csv"))};
    ModalDriver driver([&](QWidget *dialog) {
        typeFileName(dialog, targets.value(driver.answered() - 1));
        return true;
    });
    windows.in1<QPushButton>("Button2")->click();
    waitForSaveEnd(windows);
    m_device->write("YY700T13000E");
    QTRY_COMPARE(windows.form1.recording().T1, 4);
    windows.in1<QPushButton>("Button2")->click();
    waitForSaveEnd(windows);

    QCOMPARE(driver.answered(), 2);
    QVERIFY(contents(targets[0]).endsWith("3; 12545;1024\r\n"));
    QVERIFY(contents(targets[1]).endsWith("3; 12545;1024\r\n4; 13000;700\r\n"));
}

void SavingTest::cancelWritesNothing() {
    AppWindows windows;
    record(windows);
    ModalDriver driver([](QWidget *dialog) {
        cancelDialog(dialog);
        return false;
    });
    windows.in1<QPushButton>("Button2")->click();
    QCOMPARE(driver.answered(), 1);
    QVERIFY(QDir(m_dir->path()).isEmpty());
    const ClockTime saved = windows.form1.recording().saveTime;
    QCOMPARE(saved.hour + saved.minute + saved.second + saved.hundredths, 0);
}

void SavingTest::replacingAFileAsksFirst() {
    AppWindows windows;
    record(windows);
    const QString target = m_dir->filePath(QStringLiteral("kept.csv"));
    writeFile(target, "earlier results\r\n");

    // Answer "No" to the question, then leave the dialog: the old file stays.
    QStringList questions;
    ModalDriver declining([&](QWidget *modal) {
        if (auto *question = qobject_cast<QMessageBox *>(modal)) {
            questions.append(question->text());
            question->button(QMessageBox::No)->click();
            QTimer::singleShot(0, modal->parentWidget(), [dialog = modal->parentWidget()] { cancelDialog(dialog); });
            return false;
        }
        typeFileName(modal, target);
        return true;
    });
    windows.in1<QPushButton>("Button2")->click();
    QCOMPARE(questions.size(), 1);
    QCOMPARE(contents(target), QByteArray("earlier results\r\n"));

    ModalDriver accepting([&](QWidget *modal) {
        if (auto *question = qobject_cast<QMessageBox *>(modal)) {
            question->button(QMessageBox::Yes)->click();
            return false;
        }
        typeFileName(modal, target);
        return true;
    });
    windows.in1<QPushButton>("Button2")->click();
    waitForSaveEnd(windows);
    QVERIFY(contents(target).endsWith("3; 12545;1024\r\n"));
}

void SavingTest::failedSaveIsReportedAndLosesNothing_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("fileSizeLimit");
    QTest::addColumn<QString>("message");

    constexpr int noLimit = -1;
    QTest::newRow("folder missing") << QStringLiteral("missing/run.csv") << noLimit
                                    << QStringLiteral("Invalid filename");
    // The file size limit lets the head through and stops the rows: a write that fails part way.
    QTest::newRow("write fails part way")
        << QStringLiteral("run.csv") << 100 << QStringLiteral("Unknown Run-Time error : 223");
}

void SavingTest::failedSaveIsReportedAndLosesNothing() {
    QFETCH(QString, name);
    QFETCH(int, fileSizeLimit);
    QFETCH(QString, message);

    AppWindows windows;
    record(windows);
    const QString target = m_dir->filePath(name);
    const bool replacing = !name.contains(QLatin1Char('/'));
    if (replacing)
        writeFile(target, "earlier results\r\n");
    QStringList errors;
    ModalDriver driver([&](QWidget *modal) {
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            // The file dialog asks before replacing; the error box is a critical one.
            if (box->icon() != QMessageBox::Critical) {
                box->button(QMessageBox::Yes)->click();
                return true;
            }
            errors.append(box->text());
            box->defaultButton()->click();
            return false;
        }
        typeFileName(modal, target);
        return true;
    });
    {
        std::optional<FileSizeLimit> limit;
        if (fileSizeLimit >= 0)
            QVERIFY(limit.emplace(rlim_t(fileSizeLimit)).active());
        windows.in1<QPushButton>("Button2")->click();
        // The error comes when the save's thread has ended.
        QTRY_COMPARE(errors.size(), 1);
    }
    waitForSaveEnd(windows);
    QCOMPARE(errors, QStringList{ErrorBox::text(message)});
    if (replacing) {
        QCOMPARE(contents(target), QByteArray("earlier results\r\n"));
        QCOMPARE(entries(m_dir->path()), QStringList{name});
    } else {
        QVERIFY(!QFile::exists(target));
    }

    // The recording went on meanwhile and still goes on.
    m_device->write("YY700T13000E");
    QTRY_COMPARE(windows.form1.recording().T1, 4);
    QCOMPARE(windows.form1.recording().PERIODARRAY[1], 678);
}

void SavingTest::cancelLeavesTheOldFileAsItWas() {
    AppWindows windows;
    record(windows);
    const QString target = m_dir->filePath(QStringLiteral("kept.csv"));
    writeFile(target, "earlier results\r\n");
    SaveGate gate;
    windows.form1.setFileJobHookForTesting(gate.hook());
    QStringList errors;
    ModalDriver driver([&](QWidget *modal) {
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            if (box->icon() == QMessageBox::Critical) {
                errors.append(box->text());
                box->defaultButton()->click();
            } else {
                box->button(QMessageBox::Yes)->click();
            }
            return true;
        }
        typeFileName(modal, target);
        return true;
    });
    windows.in1<QPushButton>("Button2")->click();
    QTRY_VERIFY(gate.reached());
    // A save that runs for half a second shows its progress.
    QDialog *progress = saveProgress(windows);
    QVERIFY(progress);
    QTRY_VERIFY(progress->isVisible());
    QCOMPARE(entries(m_dir->path()).size(), 2);

    clickButton(progress, QStringLiteral("Cancel"));
    gate.open();
    waitForSaveEnd(windows);
    QCOMPARE(contents(target), QByteArray("earlier results\r\n"));
    QCOMPARE(entries(m_dir->path()), QStringList{QStringLiteral("kept.csv")});
    QCOMPARE(errors, QStringList());
}

// The file is written on a thread of its own: the polling goes on, Clear is allowed, and the file holds the samples
// of the moment the save dialog closed.
void SavingTest::recordingGoesOnWhileSaving() {
    AppWindows windows;
    windows.form1.show();
    record(windows);
    const QString target = m_dir->filePath(QStringLiteral("run.csv"));
    SaveGate gate;
    windows.form1.setFileJobHookForTesting(gate.hook());
    ModalDriver driver([&](QWidget *modal) {
        typeFileName(modal, target);
        return true;
    });
    windows.in1<QPushButton>("Button2")->click();
    QTRY_VERIFY(gate.reached());

    const auto state = [&] { return windows.form1.recording(); };
    m_device->write("YY700T13000E");
    QTRY_COMPARE(state().T1, 4);
    m_device->write("YY710T13100E");
    QTRY_COMPARE(state().T1, 5);
    QTRY_COMPARE(windows.in1<QLineEdit>("Edit5")->text(), QStringLiteral("710"));

    // One save at a time: the command shows the running save's progress instead of a second save dialog.
    windows.in1<QPushButton>("Button2")->click();
    QVERIFY(saveProgress(windows)->isVisible());

    windows.in1<QPushButton>("Button5")->click();
    QCOMPARE(state().T1, 0);
    m_device->write("YY720T13200E");
    QTRY_COMPARE(state().T1, 1);

    gate.open();
    waitForSaveEnd(windows);
    QCOMPARE(driver.answered(), 1);
    QVERIFY(contents(target).endsWith("\r\n1; 12345;678\r\n2; 12445;680\r\n3; 12545;1024\r\n"));
}

void SavingTest::closingAsksAboutUnsavedSamples_data() {
    QTest::addColumn<bool>("withSamples");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("saved");

    QTest::newRow("nothing recorded closes at once") << false << QString() << true << false;
    QTest::newRow("cancel keeps running") << true << QStringLiteral("cancel") << false << false;
    QTest::newRow("discard closes") << true << QStringLiteral("discard") << true << false;
    // The device goes on sending while the file is written: the recording ended with the answer, so the file holds
    // every sample the window showed, and nothing is left unsaved when the program closes.
    QTest::newRow("save while recording, then close") << true << QStringLiteral("save") << true << true;
    QTest::newRow("save dialog cancelled: open and stopped")
        << true << QStringLiteral("save, cancel dialog") << false << false;
    QTest::newRow("save failed: open and stopped") << true << QStringLiteral("save, fail") << false << false;
}

void SavingTest::closingAsksAboutUnsavedSamples() {
    QFETCH(bool, withSamples);
    QFETCH(QString, answer);
    AppWindows windows;
    windows.form1.show();
    if (withSamples)
        record(windows);
    const QString target =
        m_dir->filePath(answer == QLatin1String("save, fail") ? QStringLiteral("missing/on-close.csv")
                                                              : QStringLiteral("on-close.csv"));
    SaveGate gate;
    windows.form1.setFileJobHookForTesting(gate.hook());
    QStringList errors;
    ModalDriver driver([&](QWidget *modal) {
        if (auto *box = qobject_cast<QMessageBox *>(modal); box && box->icon() == QMessageBox::Critical) {
            errors.append(box->text());
            box->defaultButton()->click();
            return false;
        }
        if (auto *question = qobject_cast<QMessageBox *>(modal)) {
            const auto button = answer.startsWith(QLatin1String("save")) ? QMessageBox::Save
                                : answer == QLatin1String("discard")     ? QMessageBox::Discard
                                                                         : QMessageBox::Cancel;
            question->button(button)->click();
            return true;
        }
        if (answer == QLatin1String("save, cancel dialog")) {
            cancelDialog(modal);
            return false;
        }
        typeFileName(modal, target);
        return answer == QLatin1String("save, fail");
    });
    windows.form1.close();
    QCOMPARE(driver.answered() > 0, withSamples);
    if (answer == QLatin1String("save")) {
        QTRY_VERIFY(gate.reached());
        m_device->write("YY700T13000E");
        QVERIFY(passTimerTurns(1, 20));
    }
    gate.open();
    waitForSaveEnd(windows);
    if (answer == QLatin1String("save, fail"))
        QTRY_COMPARE(errors, QStringList{ErrorBox::text(QStringLiteral("Invalid filename"))});
    QFETCH(bool, closed);
    // A save in the close question ends the program only once the file is in place.
    QTRY_COMPARE(!windows.form1.isVisible(), closed);
    QTEST(QFile::exists(target), "saved");
    if (!answer.startsWith(QLatin1String("save")))
        return;
    QVERIFY(!windows.recording());
    QCOMPARE(windows.form1.recording().T1, 3);
    if (closed) {
        QVERIFY(contents(target).endsWith("\r\n3; 12545;1024\r\n"));
        QTRY_COMPARE(recoveryFiles(recoveryFolder()), QStringList());
    } else {
        // Nothing is lost: every sample is in memory and in the recovery file.
        QTRY_COMPARE(readOnlyRecoveryFile().sampleCount(), 3);
    }
}

void SavingTest::closingDuringASave_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("questions");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("saved");

    // Once the save is complete nothing is unsaved, and the program closes without asking again.
    QTest::newRow("wait for the save") << QStringLiteral("Wait") << 1 << true << true;
    QTest::newRow("cancel the save, then discard") << QStringLiteral("Cancel the save") << 2 << true << false;
    QTest::newRow("keep the program open") << QStringLiteral("Keep the program open") << 1 << false << true;
    // Not a question: the save from the close question is stopped in its progress dialog.
    QTest::newRow("close question's save cancelled") << QStringLiteral("progress: Cancel") << 1 << false << false;
}

void SavingTest::closingDuringASave() {
    QFETCH(QString, answer);
    QFETCH(bool, closed);
    QFETCH(bool, saved);
    AppWindows windows;
    windows.form1.show();
    record(windows);
    const QString target = m_dir->filePath(QStringLiteral("run.csv"));
    const bool fromCloseQuestion = answer.startsWith(QLatin1String("progress"));
    SaveGate gate;
    windows.form1.setFileJobHookForTesting(gate.hook());
    QStringList asked;
    ModalDriver driver([&](QWidget *modal) {
        if (auto *question = qobject_cast<QMessageBox *>(modal)) {
            asked.append(question->text());
            // The question about the running save, or about unsaved samples once it was cancelled.
            if (question->button(QMessageBox::Discard))
                question->button(fromCloseQuestion ? QMessageBox::Save : QMessageBox::Discard)->click();
            else
                clickButton(question, answer);
            return true;
        }
        typeFileName(modal, target);
        return true;
    });
    if (fromCloseQuestion)
        windows.form1.close();
    else
        windows.in1<QPushButton>("Button2")->click();
    QTRY_VERIFY(gate.reached());
    if (fromCloseQuestion) {
        QTRY_VERIFY(saveProgress(windows)->isVisible());
        clickButton(saveProgress(windows), QStringLiteral("Cancel"));
    } else {
        windows.form1.close();
        QTRY_VERIFY(!asked.isEmpty());
        // Nothing closes while the file is unfinished.
        QVERIFY(windows.form1.isVisible());
    }
    gate.open();
    waitForSaveEnd(windows);
    QTRY_COMPARE(!windows.form1.isVisible(), closed);
    QCOMPARE(QFile::exists(target), saved);
    QCOMPARE(entries(m_dir->path()), saved ? QStringList{QStringLiteral("run.csv")} : QStringList());
    QTEST(int(asked.size()), "questions");
    if (fromCloseQuestion) {
        // The close question's Save ended the recording; cancelled, it leaves the program open with every sample.
        QVERIFY(!windows.recording());
        QTRY_COMPARE(readOnlyRecoveryFile().sampleCount(), 3);
    }
}

void SavingTest::recordingReplacedDuringASave_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<bool>("kept");

    QTest::newRow("Clear, the save succeeds") << QStringLiteral("Clear") << QStringLiteral("succeeds") << false;
    QTest::newRow("Clear, the save fails") << QStringLiteral("Clear") << QStringLiteral("fails") << true;
    QTest::newRow("Clear, the program ends") << QStringLiteral("Clear") << QStringLiteral("program ends") << true;
    QTest::newRow("Start, the save is cancelled") << QStringLiteral("Start") << QStringLiteral("cancelled") << true;
    QTest::newRow("Start, the save succeeds") << QStringLiteral("Start") << QStringLiteral("succeeds") << false;
}

// A recording replaced while it is being saved hands its recovery file over to the save: the file goes once the save
// has made every sample safe, and stays for the next start when it did not.
void SavingTest::recordingReplacedDuringASave() {
    QFETCH(QString, command);
    QFETCH(QString, outcome);
    auto windows = std::make_unique<AppWindows>();
    windows->form1.show();
    record(*windows);
    // Enough samples for the file to take several blocks, so that a save can fail after its first.
    constexpr qint32 rows = 200'000;
    for (qint32 k = 4; k <= rows; ++k)
        windows->form1.storeSample(20000 + k, 100 + k % 900);
    QTRY_COMPARE(readOnlyRecoveryFile().sampleCount(), rows);
    const QString recovery = recoveryFiles(recoveryFolder()).front();

    const QString target = m_dir->filePath(QStringLiteral("run.csv"));
    SaveGate gate;
    windows->form1.setFileJobHookForTesting(gate.hook());
    QStringList errors;
    ModalDriver driver([&](QWidget *modal) {
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            errors.append(box->text());
            box->defaultButton()->click();
            return true;
        }
        typeFileName(modal, target);
        return true;
    });
    windows->in1<QPushButton>("Button2")->click();
    QTRY_VERIFY(gate.reached());
    if (command == QLatin1String("Start"))
        windows->in1<QPushButton>("Button3")->click(); // Stop, so that the next click starts
    windows->in1<QPushButton>(command == QLatin1String("Clear") ? "Button5" : "Button3")->click();
    m_device->write("YY700T13000E");
    QTRY_COMPARE(windows->form1.recording().T1, 1);

    std::optional<FileSizeLimit> limit;
    if (outcome == QLatin1String("fails"))
        QVERIFY(limit.emplace(rlim_t(1'500'000)).active());
    if (outcome == QLatin1String("cancelled"))
        clickButton(saveProgress(*windows), QStringLiteral("Cancel"));
    gate.open();
    if (outcome == QLatin1String("program ends")) {
        windows.reset();
    } else {
        waitForSaveEnd(*windows);
        limit.reset();
    }
    QFETCH(bool, kept);
    if (!kept) {
        QTRY_VERIFY(!QFile::exists(recovery));
        QVERIFY(contents(target).endsWith("200000; 220000;300\r\n"));
        return;
    }
    // Kept whole, free for the next start to offer.
    QTRY_VERIFY(RecoveryLock::take(recovery).lock);
    QString error;
    QCOMPARE(readRecoveryFile(recovery, error).sampleCount(), rows);
    QCOMPARE(errors.size(), outcome == QLatin1String("fails") ? 1 : 0);
}

// The file is in place and its thread done, but the end of the save has not come round to the window when the user
// closes it: the program ends as after any save, with no question about a save that runs no more.
void SavingTest::closingRightAfterTheFileIsInPlace() {
    AppWindows windows;
    windows.form1.show();
    record(windows);
    windows.in1<QPushButton>("Button3")->click(); // Stop
    const QString target = m_dir->filePath(QStringLiteral("closing.csv"));
    {
        ModalDriver driver([&](QWidget *dialog) {
            typeFileName(dialog, target);
            return false;
        });
        windows.in1<QPushButton>("Button2")->click();
    }
    auto *job = windows.form1.findChild<ExportJob *>();
    QVERIFY(job);
    // No event is handled meanwhile, so the job's end is still on its way.
    while (!job->isDone())
        QThread::msleep(1);
    QStringList questions;
    ModalDriver watching([&](QWidget *modal) {
        questions.append(modal->windowTitle());
        modal->close();
        return true;
    });
    windows.form1.close();
    QTRY_VERIFY(windows.form1.isHidden());
    QCOMPARE(questions, QStringList());
    QVERIFY(contents(target).endsWith("3; 12545;1024\r\n"));
}

QTEST_MAIN(SavingTest)
#include "tst_saving.moc"
