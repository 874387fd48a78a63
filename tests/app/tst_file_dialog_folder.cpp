// The folder the program's file dialogs start in: never among the program's own files nor where the user cannot
// write, on Windows; on Linux the folder the program was started in, as always.
#include "file_dialog_folder.h"
#include "measurement_file_dialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>

#include <memory>

class FileDialogFolderTest : public QObject {
    Q_OBJECT
private slots:
    void rule_data();
    void rule();
    void saveDialogStartedFromTheProgramFolder();
};

void FileDialogFolderTest::rule_data() {
    QTest::addColumn<QString>("proposed");
    QTest::addColumn<bool>("writable");
    QTest::addColumn<QString>("expected");

    const QString documents = QStringLiteral("C:/Users/anna/Documents");
    QTest::newRow("program folder") << QStringLiteral("C:/Program Files/Distance logger") << true << documents;
    QTest::newRow("program folder, spelt otherwise")
        << QStringLiteral("c:\\program files\\distance LOGGER\\") << true << documents;
    QTest::newRow("unwritable folder") << QStringLiteral("C:/Windows/System32") << false << documents;
    QTest::newRow("ordinary folder") << QStringLiteral("D:/Messungen/Halle 2") << true
                                     << QStringLiteral("D:/Messungen/Halle 2");
    QTest::newRow("folder inside the program's") << QStringLiteral("C:/Program Files/Distance logger/data") << true
                                                 << QStringLiteral("C:/Program Files/Distance logger/data");
}

void FileDialogFolderTest::rule() {
    QFETCH(QString, proposed);
    QFETCH(bool, writable);
    QFETCH(QString, expected);
    QCOMPARE(writableStartFolder(proposed, writable, QStringLiteral("C:/Program Files/Distance logger"),
                                 QStringLiteral("C:/Users/anna/Documents")),
             expected);
}

// As when the Start menu shortcut starts the program. The dialog keeps its title and extension wherever it starts, and
// proposes its name in the folder it starts in.
void FileDialogFolderTest::saveDialogStartedFromTheProgramFolder() {
    const QString programFolder = QCoreApplication::applicationDirPath();
    QVERIFY(QDir::setCurrent(programFolder));
#ifdef Q_OS_WIN
    const QString expected = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
#else
    const QString expected = programFolder;
#endif
    const std::unique_ptr<QFileDialog> dialog(newMeasurementFileDialog(nullptr));
    QCOMPARE(dialog->directory().absolutePath(), QDir(expected).absolutePath());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Save file as"));
    QCOMPARE(dialog->defaultSuffix(), QStringLiteral("csv"));
#ifndef Q_OS_WIN
    // Windows' own dialog tells the name it proposes only once it shows.
    const QStringList proposed = dialog->selectedFiles();
    QCOMPARE(proposed.size(), 1);
    QCOMPARE(QFileInfo(proposed.first()).fileName(), QStringLiteral("vorn_data.csv"));
    QCOMPARE(QFileInfo(proposed.first()).absolutePath(), QDir(expected).absolutePath());
#endif
}

QTEST_MAIN(FileDialogFolderTest)
#include "tst_file_dialog_folder.moc"
