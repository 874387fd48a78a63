#include "app_windows.h"
#include "error_box.h"
#include "export_file.h"
#include "port_session.h"
#include "pty_device.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QSlider>
#include <QTemporaryDir>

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

// Types a name into the save dialog and presses Enter. The key goes in from the event loop, so that a question the
// dialog asks in return can be answered by the same driver.
void typeFileName(QWidget *dialog, const QString &name) {
    auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QVERIFY(edit);
    edit->setText(name);
    QTimer::singleShot(0, edit, [edit] { QTest::keyClick(edit, Qt::Key_Return); });
}

void cancelDialog(QWidget *dialog) {
    dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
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
    void failedSaveIsReportedAndLosesNothing();
    void closingAsksAboutUnsavedSamples_data();
    void closingAsksAboutUnsavedSamples();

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

    const RecordingState &state = windows.form1.recording();
    const QByteArray expected =
        "Start time:" + L0(state.HOUR1).toLatin1() + ':' + L0(state.MIN1).toLatin1() + ':' + L0(state.SEC1).toLatin1() +
        ':' + QByteArray::number(state.HSEC1) + "\r\nEnd time:" + L0(state.HOUR2).toLatin1() + ':' +
        L0(state.MIN2).toLatin1() + ':' + L0(state.SEC2).toLatin1() + ':' + QByteArray::number(state.HSEC2) +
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
    m_device->write("YY700T13000E");
    QTRY_COMPARE(windows.form1.recording().T1, 4);
    windows.in1<QPushButton>("Button2")->click();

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
    const RecordingState &state = windows.form1.recording();
    QCOMPARE(state.HOUR2 + state.MIN2 + state.SEC2 + state.HSEC2, 0);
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
    QVERIFY(contents(target).endsWith("3; 12545;1024\r\n"));
}

void SavingTest::failedSaveIsReportedAndLosesNothing() {
    AppWindows windows;
    record(windows);
    // A folder that does not exist.
    const QString target = m_dir->filePath(QStringLiteral("missing/run.csv"));
    QStringList errors;
    ModalDriver driver([&](QWidget *modal) {
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            errors.append(box->text());
            box->defaultButton()->click();
            return false;
        }
        typeFileName(modal, target);
        return true;
    });
    windows.in1<QPushButton>("Button2")->click();
    QCOMPARE(errors, QStringList{ErrorBox::text(QStringLiteral("Invalid filename"))});
    QVERIFY(!QFile::exists(target));

    // The recording went on meanwhile and still goes on.
    m_device->write("YY700T13000E");
    QTRY_COMPARE(windows.form1.recording().T1, 4);
    QCOMPARE(windows.form1.recording().PERIODARRAY[1], 678);
}

void SavingTest::closingAsksAboutUnsavedSamples_data() {
    QTest::addColumn<bool>("withSamples");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("saved");

    QTest::newRow("nothing recorded closes at once") << false << QString() << true << false;
    QTest::newRow("cancel keeps running") << true << QStringLiteral("cancel") << false << false;
    QTest::newRow("discard closes") << true << QStringLiteral("discard") << true << false;
    QTest::newRow("save, then close") << true << QStringLiteral("save") << true << true;
    QTest::newRow("save cancelled keeps running") << true << QStringLiteral("save, cancel dialog") << false << false;
}

void SavingTest::closingAsksAboutUnsavedSamples() {
    QFETCH(bool, withSamples);
    QFETCH(QString, answer);
    AppWindows windows;
    windows.form1.show();
    if (withSamples)
        record(windows);
    const QString target = m_dir->filePath(QStringLiteral("on-close.csv"));

    ModalDriver driver([&](QWidget *modal) {
        if (auto *question = qobject_cast<QMessageBox *>(modal)) {
            const auto button = answer.startsWith(QLatin1String("save")) ? QMessageBox::Save
                                : answer == QLatin1String("discard")     ? QMessageBox::Discard
                                                                         : QMessageBox::Cancel;
            question->button(button)->click();
            return true;
        }
        if (answer == QLatin1String("save"))
            typeFileName(modal, target);
        else
            cancelDialog(modal);
        return false;
    });
    windows.form1.close();
    QCOMPARE(driver.answered() > 0, withSamples);
    QTEST(!windows.form1.isVisible(), "closed");
    QTEST(QFile::exists(target), "saved");
}

QTEST_MAIN(SavingTest)
#include "tst_saving.moc"
