// At start-up, the recordings that runs which no longer run left in recovery files are offered: saved as those runs
// would have saved them, discarded, or kept for the next start.
#include "app_windows.h"
#include "error_box.h"
#include "export_file.h"
#include "file_dialog_keys.h"
#include "modal_driver.h"
#include "recording_state.h"
#include "recovery_offer.h"
#include "recovery_writer.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

namespace {

const RecoveryHeader earlierRun{{7, 3, 9, 4}, 1'765'955'000'000};

QByteArray contents(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A run that recorded these samples and ended without the close question, as a crash does.
QString leaveRecording(const std::vector<std::pair<qint32, qint32>> &samples) {
    RecordingState state;
    RecoveryWriter writer(recoveryFolder(), earlierRun);
    writer.follow(state.samples());
    for (const auto &[time, distance] : samples) {
        state.CZAS = time;
        state.ODLEGLOSC = distance;
        state.appendSample();
    }
    // The file's name is known once the writer made it; ending, the writer puts every published sample in it.
    if (!QTest::qWaitFor([&] { return !writer.filePath().isEmpty(); }))
        qWarning("the recovery file was not made");
    return writer.filePath();
}

// What the export writes from its header line on, which does not depend on the time of saving.
QByteArray fromHeaderOn(const QByteArray &file) {
    const qsizetype firstEnd = file.indexOf("\r\n");
    return file.mid(file.indexOf("\r\n", firstEnd + 2) + 2);
}

} // namespace

class RecoveryOfferTest : public QObject {
    Q_OBJECT
private slots:
    void answersDecideTheFile_data();
    void answersDecideTheFile();
    void failedSaveKeepsTheFile();
    void filesThatAreNotOffered();
};

void RecoveryOfferTest::answersDecideTheFile_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("kept");
    QTest::addColumn<bool>("saved");
    QTest::newRow("save") << QStringLiteral("save") << false << true;
    QTest::newRow("save dialog cancelled, then cancel") << QStringLiteral("save, no file") << true << false;
    QTest::newRow("discard") << QStringLiteral("discard") << false << false;
    QTest::newRow("cancel") << QStringLiteral("cancel") << true << false;
}

void RecoveryOfferTest::answersDecideTheFile() {
    QFETCH(QString, answer);
#ifdef Q_OS_WIN
    if (answer.startsWith(QLatin1String("save")))
        QSKIP("Windows' own file dialog takes no keys from inside the program; the end-to-end session drives it");
#endif
    AppWindows windows;
    QTemporaryDir dir;
    const QString path = leaveRecording({{12345, 678}, {12445, 680}, {12545, 1024}});
    const QString target = dir.filePath(QStringLiteral("recovered.csv"));

    QStringList questions;
    QStringList dialogs;
    bool dialogSeen = false;
    auto driver = std::make_unique<ModalDriver>([&](QWidget *modal) {
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            questions.append(box->text());
            const auto button = answer == QLatin1String("discard")                        ? QMessageBox::Discard
                                : answer.startsWith(QLatin1String("save")) && !dialogSeen ? QMessageBox::Save
                                                                                          : QMessageBox::Cancel;
            box->button(button)->click();
            return true;
        }
        dialogSeen = true;
        dialogs.append(modal->windowTitle() + QLatin1Char('|') +
                       modal->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text());
        if (answer == QLatin1String("save"))
            typeFileName(modal, target);
        else
            cancelDialog(modal);
        return true;
    });
    offerLeftRecordings(&windows.form1);
    driver.reset();

    QVERIFY(!questions.isEmpty());
    if (answer.startsWith(QLatin1String("save")))
        QCOMPARE(dialogs, QStringList{QStringLiteral("Save file as|vorn_data.csv")});
    QVERIFY2(questions.front().contains(QLatin1String("holds 3 samples")), qPrintable(questions.front()));
    QVERIFY(questions.front().contains(QDateTime::fromMSecsSinceEpoch(earlierRun.runStartedAtMs)
                                           .toString(QStringLiteral("yyyy-MM-dd' at 'HH:mm:ss"))));
    QTEST(QFile::exists(path), "kept");
    QTEST(QFile::exists(target), "saved");
    if (QFile::exists(target)) {
        // That run's start line, and rows byte for byte as the export writes them.
        const QByteArray saved = contents(target);
        QVERIFY(saved.startsWith("Start time:07:03:09:4\r\nEnd time:"));
        const QString expected = dir.filePath(QStringLiteral("expected.csv"));
        const std::vector<qint32> times{12345, 12445, 12545}, distances{678, 680, 1024};
        QVERIFY(writeMeasurementFile(expected, earlierRun.runStart, {}, times, distances).ok());
        QCOMPARE(fromHeaderOn(saved), fromHeaderOn(contents(expected)));
    }
    // The new run's own recording starts empty whatever was answered.
    QCOMPARE(windows.form1.recording().T1, 0);
    // What was kept is offered again at the next start.
    if (QFile::exists(path)) {
        ModalDriver cancelling([](QWidget *modal) {
            qobject_cast<QMessageBox *>(modal)->button(QMessageBox::Cancel)->click();
            return true;
        });
        offerLeftRecordings(&windows.form1);
        QCOMPARE(cancelling.answered(), 1);
    }
}

void RecoveryOfferTest::failedSaveKeepsTheFile() {
#ifdef Q_OS_WIN
    QSKIP("Windows' own file dialog takes no keys from inside the program; the end-to-end session drives it");
#endif
    AppWindows windows;
    QTemporaryDir dir;
    const QString path = leaveRecording({{12345, 678}});
    const QString target = dir.filePath(QStringLiteral("missing/recovered.csv"));
    QStringList errors;
    ModalDriver driver([&](QWidget *modal) {
        if (modal->objectName() == QLatin1String("RecoveryQuestion")) {
            qobject_cast<QMessageBox *>(modal)->button(QMessageBox::Save)->click();
        } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            errors.append(box->text());
            box->defaultButton()->click();
        } else {
            typeFileName(modal, target);
        }
        return true;
    });
    offerLeftRecordings(&windows.form1);
    QCOMPARE(errors, QStringList{ErrorBox::text(QStringLiteral("Invalid filename"))});
    QVERIFY(QFile::exists(path));
}

// A file without a whole sample goes without a word; one of an unknown format stays and is named; one whose program
// still runs is not touched.
void RecoveryOfferTest::filesThatAreNotOffered() {
    AppWindows windows;
    QVERIFY(QDir().mkpath(recoveryFolder()));
    const QString empty = recoveryFolder() + QLatin1String("/20261201-080000-000-1-a.recovery");
    QFile emptyFile(empty);
    QVERIFY(emptyFile.open(QIODevice::WriteOnly));
    emptyFile.write(encodeRecoveryHeader(earlierRun));
    emptyFile.close();

    const QString newer = recoveryFolder() + QLatin1String("/20261201-090000-000-1-b.recovery");
    QByteArray newerBytes = encodeRecoveryHeader(earlierRun);
    qToLittleEndian(quint32(RecoveryFormat::version + 1), newerBytes.data() + 8);
    QFile newerFile(newer);
    QVERIFY(newerFile.open(QIODevice::WriteOnly));
    newerFile.write(newerBytes);
    newerFile.close();

    RecordingState running;
    RecoveryWriter other(recoveryFolder(), earlierRun);
    other.follow(running.samples());
    running.CZAS = 1000;
    running.ODLEGLOSC = 10;
    running.appendSample();
    QTRY_VERIFY(!other.filePath().isEmpty());

    QStringList notices;
    ModalDriver driver([&](QWidget *modal) {
        notices.append(modal->objectName() + QLatin1Char(':') + qobject_cast<QMessageBox *>(modal)->text());
        qobject_cast<QMessageBox *>(modal)->button(QMessageBox::Ok)->click();
        return true;
    });
    offerLeftRecordings(&windows.form1);
    QCOMPARE(notices.size(), 1);
    QVERIFY(notices.front().startsWith(QLatin1String("RecoveryVersionNotice:")));
    QVERIFY(notices.front().contains(QDir::toNativeSeparators(newer)));
    QVERIFY(!QFile::exists(empty));
    QVERIFY(QFile::exists(newer));
    QVERIFY(QFile::exists(other.filePath()));
}

QTEST_MAIN(RecoveryOfferTest)
#include "tst_recovery_offer.moc"
