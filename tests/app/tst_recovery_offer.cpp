// At start-up, the recordings that runs which no longer run left in recovery files are offered: saved as those runs
// would have saved them, discarded, or kept for the next start. Files that cannot be offered are named, never deleted,
// and none of them can hold up the start.
#include "app_windows.h"
#include "crc32.h"
#include "error_box.h"
#include "export_file.h"
#include "file_dialog_keys.h"
#include "modal_driver.h"
#include "recording_state.h"
#include "recovery_lock.h"
#include "recovery_offer.h"
#include "recovery_writer.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <functional>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// The two parts are checked separately: the first gives the exported line "Start time:07:03:09:4",
// whose last number is not padded, and the milliseconds since the epoch give the date and time
// shown in the question.
const RecoveryHeader earlierRun{{7, 3, 9, 4}, 1'765'955'000'000};

// A file that cannot be opened reads as an empty one, so a caller that must tell the two apart has
// to check that the file exists as well.
QByteArray contents(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// It returns nothing because QVERIFY leaves the function with a plain return. A failure is
// recorded for the test, but only this function is left, and the caller goes on. The file is
// flushed and closed when `file` goes out of scope.
void writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A run that recorded these samples, saved the first `saved` of them, and ended without the close question, as a crash
// does.
QString leaveRecording(const std::vector<std::pair<qint32, qint32>> &samples, qint32 saved = 0) {
    // The state is declared before the writer, so the writer is destroyed first and can still
    // reach the samples it follows while it ends.
    RecordingState state;
    RecoveryWriter writer(recoveryFolder(), earlierRun);
    writer.follow(state.samples());
    for (const auto &[time, distance] : samples) {
        state.CZAS = time;
        state.ODLEGLOSC = distance;
        state.appendSample();
    }
    if (saved > 0) {
        // With three samples and `saved` 2, the file tells of a save that covered samples 1 to 2,
        // and the third counts as not saved. With 0 no save is reported at all.
        writer.saveStarted(state.samples());
        writer.saveEnded(state.samples(), saved, true);
    }
    // The file's name is known once the writer made it; ending, the writer puts every published sample in it.
    if (!QTest::qWaitFor([&] { return !writer.filePath().isEmpty(); }))
        qWarning("the recovery file was not made");
    // The returned path is copied before the locals are destroyed, and the caller goes on only
    // after the writer's destructor has run, so the file is complete by then.
    return writer.filePath();
}

// A file of three records of 500 samples each, with one bit of the middle record flipped.
QString leaveDamagedRecording() {
    std::vector<qint32> times(1500), distances(1500);
    for (int i = 0; i < 1500; ++i) {
        times[i] = 1000 + 10 * i;
        distances[i] = 100 + i;
    }
    QByteArray bytes = encodeRecoveryHeader(earlierRun);
    qsizetype middle = 0;
    for (int r = 0; r < 3; ++r) {
        // The size before the second record is appended is the offset at which that record begins.
        if (r == 1)
            middle = bytes.size();
        // Sample numbers start at 1, so the records begin at samples 1, 501 and 1001, while the
        // arrays are read from 0, 500 and 1000.
        bytes += encodeRecoverySamples(1 + 500 * r, {times.data() + 500 * r, 500}, {distances.data() + 500 * r, 500},
                                       earlierRun.runStartedAtMs + 1000 * r);
    }
    // The exclusive-or changes a single bit and leaves the file's length alone, so the records on
    // either side stay where they were. Of the 1500 samples, 1000 can still be read and 500 are
    // lost.
    bytes[middle + 100] = char(bytes[middle + 100] ^ 0x04);
    QDir().mkpath(recoveryFolder());
    const QString path = recoveryFolder() + QLatin1String("/20261201-070309-000-1-d.recovery");
    writeFile(path, bytes);
    return path;
}

// What the export writes from its header line on, which does not depend on the time of saving.
QByteArray fromHeaderOn(const QByteArray &file) {
    // Two lines are skipped, the start time and the end time. For "A\r\nB\r\nC" the first line end
    // is at 1, the search from 3 finds the second at 4, and the text from 6 on, "C", is returned.
    const qsizetype firstEnd = file.indexOf("\r\n");
    return file.mid(file.indexOf("\r\n", firstEnd + 2) + 2);
}

// Runs the offer as the program does at start-up, until every file was offered or named.
void offerAll(AppWindows &windows) {
    LeftRecordingsOffer offer(recoveryFolder(), &windows.form1);
    // The spy is connected before start(), so a finish that comes at once is counted too. When the
    // 30 seconds run out, the macro records the failure and leaves only this helper, and the
    // calling test goes on to its own checks.
    QSignalSpy finished(&offer, &LeftRecordingsOffer::finished);
    offer.start();
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 30000);
}

// The notice that names the files that were not offered, or an empty text when there is none.
QString noticeText() {
    for (QWidget *window : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<QMessageBox *>(window);
        if (box && box->isVisible() && box->objectName() == QLatin1String("RecoveryFileNotice")) {
            // The text is taken before the box is closed. Once closed, the box is no longer
            // visible, so a later call finds a notice only if a new one was shown.
            const QString text = box->text();
            box->close();
            return text;
        }
    }
    return {};
}

// Answers the questions about recordings with `answer` and collects their texts.
struct Answering {
    // The list is declared before the driver, so it exists before the driver can call back and
    // outlives it. The callback holds `this`, so an object of this type must stay where it was
    // made.
    QStringList questions;
    ModalDriver driver;
    explicit Answering(QMessageBox::StandardButton answer)
        : driver([this, answer](QWidget *modal) {
              auto *box = qobject_cast<QMessageBox *>(modal);
              if (!box)
                  return false;
              // The text is read before the click, because the click ends the question.
              questions.append(box->text());
              box->button(answer)->click();
              return true;
          }) {}
};

using Setup = std::function<QString()>;

} // namespace

// Qt Test keeps the cells of a table by their meta type, so the function type must be declared as
// one, outside the unnamed namespace. Holding a function in the cell lets each row make its file
// when the row runs, not when the table is filled.
Q_DECLARE_METATYPE(Setup)

class RecoveryOfferTest : public QObject {
    Q_OBJECT
private slots:
    void answersDecideTheFile_data();
    void answersDecideTheFile();
    void failedSaveKeepsTheFile();
    void questionTellsWhatWasSavedAndWhatWasLost_data();
    void questionTellsWhatWasSavedAndWhatWasLost();
    void damagedFileIsKeptAfterItIsSettled();
    void filesThatAreNotOffered_data();
    void filesThatAreNotOffered();
    void locksOnlyARunningProgramHolds_data();
    void locksOnlyARunningProgramHolds();
};

// `kept` is whether the recovery file is still there afterwards, `saved` whether the exported file
// was made. In the second row the file dialog is cancelled, the question comes back and is
// cancelled as well, so the recording must survive.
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
            // In the row "save, no file" the first question gets Save, the file dialog then sets
            // `dialogSeen`, and the question that comes back gets Cancel. Without that flag the
            // driver would press Save again each time, and the offer would not end.
            const auto button = answer == QLatin1String("discard")                        ? QMessageBox::Discard
                                : answer.startsWith(QLatin1String("save")) && !dialogSeen ? QMessageBox::Save
                                                                                          : QMessageBox::Cancel;
            box->button(button)->click();
            return true;
        }
        dialogSeen = true;
        // The title and the suggested name are noted before anything is typed over them. The line
        // edit is found by the object name it has in Qt's own file dialog; a system dialog has no
        // such child.
        dialogs.append(modal->windowTitle() + QLatin1Char('|') +
                       modal->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text());
        if (answer == QLatin1String("save"))
            typeFileName(modal, target);
        else
            cancelDialog(modal);
        return true;
    });
    offerAll(windows);
    // The driver ends here because a second one is made below for the repeated offer, and two
    // drivers must not answer the same question.
    driver.reset();

    QVERIFY(!questions.isEmpty());
    if (answer.startsWith(QLatin1String("save")))
        QCOMPARE(dialogs, QStringList{QStringLiteral("Save file as|vorn_data.csv")});
    // The first question is the one checked, since the row with the cancelled dialog asks twice.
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
        // The expected file comes from the export function itself, so the comparison follows the
        // export's format and needs no copy of it here. The lines that hold the times are cut off
        // on both sides.
        QVERIFY(writeMeasurementFile(expected, earlierRun.runStart, {}, times, distances).ok());
        QCOMPARE(fromHeaderOn(saved), fromHeaderOn(contents(expected)));
    }
    // The new run's own recording starts empty whatever was answered.
    QCOMPARE(windows.form1.recording().T1, 0);
    // What was kept is offered again at the next start.
    if (QFile::exists(path)) {
        Answering cancelling(QMessageBox::Cancel);
        offerAll(windows);
        QCOMPARE(cancelling.questions.size(), 1);
    }
}

void RecoveryOfferTest::failedSaveKeepsTheFile() {
#ifdef Q_OS_WIN
    QSKIP("Windows' own file dialog takes no keys from inside the program; the end-to-end session drives it");
#endif
    AppWindows windows;
    QTemporaryDir dir;
    const QString path = leaveRecording({{12345, 678}});
    // The folder "missing" is not created, so the export cannot open its file there.
    const QString target = dir.filePath(QStringLiteral("missing/recovered.csv"));
    QStringList errors;
    ModalDriver driver([&](QWidget *modal) {
        // The question is picked out by its object name first, because the error box is a
        // QMessageBox too. The driver answers Save each time it is asked, so a question that came
        // back after the failure would add a second error; the comparison with one error below
        // rules that out.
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
    offerAll(windows);
    QCOMPARE(errors, QStringList{ErrorBox::text(QStringLiteral("Invalid filename"))});
    QVERIFY(QFile::exists(path));
}

// `told` holds pieces of text that must all appear in the one question, so its wording around them
// may change freely.
void RecoveryOfferTest::questionTellsWhatWasSavedAndWhatWasLost_data() {
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QStringList>("told");

    const std::vector<std::pair<qint32, qint32>> three{{1000, 10}, {1100, 11}, {1200, 12}};
    QTest::newRow("nothing saved") << Setup([three] { return leaveRecording(three); })
                                   << QStringList{QStringLiteral("was not saved"), QStringLiteral("Save it")};
    QTest::newRow("all saved") << Setup([three] {
        return leaveRecording(three, 3);
    }) << QStringList{QStringLiteral("All 3 samples were saved"), QStringLiteral("save another copy?")};
    QTest::newRow("some saved") << Setup([three] {
        return leaveRecording(three, 2);
    }) << QStringList{QStringLiteral("Samples 1 to 2 were saved"), QStringLiteral("the 1 after them were not")};
    QTest::newRow("a damaged record") << Setup(leaveDamagedRecording)
                                      << QStringList{QStringLiteral("holds 1000 samples"),
                                                     QStringLiteral("500 samples were lost")};
    QTest::newRow("a damaged header") << Setup([three] {
        const QString path = leaveRecording(three);
        QFile file(path);
        file.open(QIODevice::ReadWrite);
        // Byte 13 lies behind the version number in bytes 8 to 11, so the file still counts as one
        // of this version, but within the first 28 bytes, which the header's checksum covers. The
        // start time can then not be relied on, while the samples stay readable.
        file.seek(13);
        file.write("\x7f");
        return path;
    }) << QStringList{QStringLiteral("start time is unknown"), QStringLiteral("started on an unknown time")};
}

void RecoveryOfferTest::questionTellsWhatWasSavedAndWhatWasLost() {
    QFETCH(Setup, setup);
    QFETCH(QStringList, told);
    AppWindows windows;
    setup();
    Answering cancelling(QMessageBox::Cancel);
    offerAll(windows);
    QCOMPARE(cancelling.questions.size(), 1);
    for (const QString &part : told)
        QVERIFY2(cancelling.questions.front().contains(part), qPrintable(cancelling.questions.front()));
}

// Once the samples of a damaged file are settled, what could not be read stays under a name that is not offered again.
void RecoveryOfferTest::damagedFileIsKeptAfterItIsSettled() {
    AppWindows windows;
    const QString path = leaveDamagedRecording();
    const QByteArray before = contents(path);
    {
        // The inner block ends this driver before the next one is made, so the second offer is
        // answered by one driver alone.
        Answering discarding(QMessageBox::Discard);
        offerAll(windows);
        QCOMPARE(discarding.questions.size(), 1);
    }
    QVERIFY(!QFile::exists(path));
    // The file is renamed, not rewritten: the bytes under the new name must equal those read
    // before the offer, the damaged record included.
    QCOMPARE(contents(path + QLatin1String(".damaged")), before);
    QVERIFY(noticeText().contains(QFileInfo(path).fileName() + QLatin1String(".damaged")));
    Answering nothing(QMessageBox::Cancel);
    offerAll(windows);
    QCOMPARE(nothing.questions.size(), 0);
}

// `named` is the reason the notice must give, and an empty one means that no notice may appear.
// `stays` is whether the file keeps its name; a file that is named but does not stay must be found
// with ".damaged" added.
void RecoveryOfferTest::filesThatAreNotOffered_data() {
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QString>("named");
    QTest::addColumn<bool>("stays");

    const auto place = [](const char *name) -> QString {
        return recoveryFolder() + QLatin1Char('/') + QLatin1String(name);
    };
    QTest::newRow("a header alone: the run ended before its first sample") << Setup([place] {
        const QString path = place("20261201-080000-000-1-a.recovery");
        writeFile(path, encodeRecoveryHeader(earlierRun));
        return path;
    }) << QString() << false;
    QTest::newRow("another version's file") << Setup([place] {
        const QString path = place("20261201-090000-000-1-b.recovery");
        QByteArray bytes = encodeRecoveryHeader(earlierRun);
        qToLittleEndian(quint32(RecoveryFormat::version + 1), bytes.data() + 8);
        // The checksum over the first 28 bytes is stored right behind them and must be made anew
        // after the version was changed. Otherwise the header would be a damaged one, not a sound
        // one of another version.
        qToLittleEndian(crc32(bytes.first(28)), bytes.data() + 28);
        writeFile(path, bytes);
        return path;
    }) << QStringLiteral("another version") << true;
    QTest::newRow("nothing readable") << Setup([place] {
        const QString path = place("20261201-100000-000-1-c.recovery");
        writeFile(path, QByteArray(4096, '\x5a'));
        return path;
    }) << QStringLiteral("nothing in it could be read")
                                      << false;
    QTest::newRow("a folder") << Setup([place] {
        const QString path = place("20261201-110000-000-1-d.recovery");
        QDir().mkpath(path);
        return path;
    }) << QStringLiteral("folder")
                              << true;
    QTest::newRow("larger than any recovery file") << Setup([place] {
        const QString path = place("20261201-120000-000-1-e.recovery");
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        // The length is set without writing any contents, to one byte above the limit, the
        // smallest size that must be refused.
        file.resize(RecoveryFormat::maxFileSize() + 1);
        return path;
    }) << QStringLiteral("larger than any recovery file")
                                                   << true;
#ifdef Q_OS_UNIX
    // A pipe would hold the start until something writes to it, a device would never end.
    QTest::newRow("a link to a pipe") << Setup([place] {
        // The pipe's own name does not end in ".recovery" as the others do, so the row is about
        // the link that leads to it.
        const QString pipe = place("pipe");
        ::mkfifo(QFile::encodeName(pipe).constData(), 0600);
        const QString path = place("20261201-130000-000-1-f.recovery");
        QFile::link(pipe, path);
        return path;
    }) << QStringLiteral("symbolic link")
                                      << true;
    QTest::newRow("a link to an endless device") << Setup([place] {
        const QString path = place("20261201-140000-000-1-g.recovery");
        QFile::link(QStringLiteral("/dev/zero"), path);
        return path;
    }) << QStringLiteral("symbolic link") << true;
    QTest::newRow("a pipe") << Setup([place] {
        const QString path = place("20261201-150000-000-1-h.recovery");
        ::mkfifo(QFile::encodeName(path).constData(), 0600);
        return path;
    }) << QStringLiteral("not a regular file")
                            << true;
#endif
}

void RecoveryOfferTest::filesThatAreNotOffered() {
    QFETCH(Setup, setup);
    QFETCH(QString, named);
    AppWindows windows;
    // No writer runs in these rows to make the folder, and the setups put their files straight
    // into it.
    QVERIFY(QDir().mkpath(recoveryFolder()));
    const QString path = setup();
    Answering cancelling(QMessageBox::Cancel);
    offerAll(windows);
    QCOMPARE(cancelling.questions, QStringList());
    const QString notice = noticeText();
    if (named.isEmpty()) {
        QCOMPARE(notice, QString());
    } else {
        // The notice must give the folder in the platform's spelling, the file's name followed by
        // a colon, and the reason.
        QVERIFY2(notice.contains(QDir::toNativeSeparators(recoveryFolder())) &&
                     notice.contains(QFileInfo(path).fileName() + QLatin1String(": ")) && notice.contains(named),
                 qPrintable(notice));
    }
    // exists() follows a link and is false when its target is gone, so the link itself is asked
    // for as well.
    QTEST(QFileInfo(path).exists() || QFileInfo(path).isSymLink(), "stays");
    // What could not be read is never deleted: it stays, or is kept under another name.
    if (!named.isEmpty() && !QFileInfo(path).exists() && !QFileInfo(path).isSymLink())
        QVERIFY(QFile::exists(path + QLatin1String(".damaged")));
}

void RecoveryOfferTest::locksOnlyARunningProgramHolds_data() {
    QTest::addColumn<QByteArray>("lockContents");
    QTest::addColumn<bool>("lockIsFolder");
    QTest::addColumn<bool>("held");
    QTest::addColumn<bool>("offered");

    QTest::newRow("an empty lock") << QByteArray() << false << false << true;
    // The length is given because the text holds a zero byte, at which it would otherwise end: 2
    // bytes and the 7 of "garbage" make 9.
    QTest::newRow("a lock of garbage") << QByteArray("\xff\x00garbage", 9) << false << false << true;
    QTest::newRow("a lock from another machine")
        << QByteArray("4242\ndistance-logger\nelsewhere\n") << false << false << true;
    QTest::newRow("a lock that is a folder") << QByteArray() << true << false << true;
    QTest::newRow("a lock a running program holds") << QByteArray() << false << true << false;
}

// Whatever a lock file says, only a program that runs holds it; a lock whose holder is gone hides nothing.
void RecoveryOfferTest::locksOnlyARunningProgramHolds() {
    QFETCH(QByteArray, lockContents);
    QFETCH(bool, lockIsFolder);
    QFETCH(bool, held);
    AppWindows windows;
    const QString path = leaveRecording({{12345, 678}});
    const QString lock = RecoveryLock::pathFor(path);
    if (lockIsFolder)
        QVERIFY(QDir().mkpath(lock));
    else
        writeFile(lock, lockContents);
    // The lock is held as long as this object keeps it, so it is declared outside the condition
    // and lives through the offer.
    RecoveryLock::Attempt holder;
    if (held)
        holder = RecoveryLock::take(path);
    Answering cancelling(QMessageBox::Cancel);
    offerAll(windows);
    // One question means that the recording was offered. The recovery file must be there in either
    // case, since the answer is Cancel and a held file is left alone, and neither case calls for a
    // notice.
    QTEST(int(cancelling.questions.size()) == 1, "offered");
    QVERIFY(QFile::exists(path));
    QCOMPARE(noticeText(), QString());
    // A lock without its file, left by a run that ended before making the file, goes at the next start.
    holder = {};
    QVERIFY(QFile::remove(path));
    // In the row where the lock is a folder, this can be written only if the first offer has
    // already removed that folder.
    writeFile(lock, "1\n");
    offerAll(windows);
    QVERIFY(!QFile::exists(lock));
}

QTEST_MAIN(RecoveryOfferTest)
#include "tst_recovery_offer.moc"
