/*
 * Saves the example export over files that are read-only or held open by another handle, and under
 * reserved device names, and checks that each save either succeeds completely or is refused with
 * code 5. A refused save must leave the old bytes in place, and no case may leave an extra file in
 * the folder.
 */
#include "export_example.h"
#include "held_file_win.h"
#include "native_path_win.h"

#include <QTemporaryDir>

#include <optional>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

// The Win32 file calls meet failures of their own: attributes, files held open by other programs, device names.
class TestExportFileWin : public QObject {
    Q_OBJECT

private slots:
    void existingFiles_data();
    void existingFiles();
    void deviceNamesAreRefused_data();
    void deviceNamesAreRefused();
};

void TestExportFileWin::existingFiles_data() {
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<int>("holderSharing");
    QTest::addColumn<bool>("saved");

    // Can't be 0, because a sharing mode of 0 is a case of its own: the holder shares nothing.
    constexpr int notHeld = -1;
    QTest::newRow("read-only attribute") << true << notHeld << false;
    QTest::newRow("held open without sharing") << false << 0 << false;
    QTest::newRow("held open sharing reading only") << false << int(FILE_SHARE_READ) << false;
    // How the C runtime's fopen and most viewers hold a file: others may read and write it, not delete it.
    QTest::newRow("held open sharing writing") << false << int(FILE_SHARE_READ | FILE_SHARE_WRITE) << true;
    QTest::newRow("held open sharing everything")
        << false << int(FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE) << true;
}

void TestExportFileWin::existingFiles() {
    QFETCH(bool, readOnly);
    QFETCH(int, holderSharing);
    QFETCH(bool, saved);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.csv"));
    createFile(path, earlierExport);
    if (readOnly)
        QVERIFY(SetFileAttributesW(nativePath(path).c_str(), FILE_ATTRIBUTE_READONLY));
    ExportResult result;
    {
        // The handle is closed at the end of this block, before the contents are read; a holder
        // that shares nothing would refuse that read too.
        std::optional<HeldFile> holder;
        if (holderSharing >= 0)
            QVERIFY(holder.emplace(path, GENERIC_READ, DWORD(holderSharing)).held());
        result = writeExample(path);
    }
    // Clears the read-only attribute, which would otherwise keep the temporary folder from being
    // removed.
    SetFileAttributesW(nativePath(path).c_str(), FILE_ATTRIBUTE_NORMAL);
    if (saved) {
        QVERIFY2(result.ok(), qPrintable(result.message));
        QCOMPARE(contents(path), exampleBytes);
    } else {
        QCOMPARE(result.code, 5);
        QCOMPARE(result.message, QStringLiteral("Access denied"));
        QCOMPARE(contents(path), earlierExport);
    }
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("data.csv")});
}

void TestExportFileWin::deviceNamesAreRefused_data() {
    QTest::addColumn<QString>("name");

    QTest::newRow("NUL") << QStringLiteral("NUL");
    // Windows matches device names without regard to case.
    QTest::newRow("con") << QStringLiteral("con");
    QTest::newRow("serial port") << QStringLiteral("COM1");
}

void TestExportFileWin::deviceNamesAreRefused() {
    QFETCH(QString, name);

    QTemporaryDir dir;
    // The name is joined to a folder, yet Windows may still take it for the device, so the full
    // path must be refused as well.
    const ExportResult result = writeExample(dir.filePath(name));
    QCOMPARE(result.code, 5);
    QCOMPARE(result.message, QStringLiteral("Access denied"));
    QVERIFY(entries(dir.path()).isEmpty());
}

QTEST_GUILESS_MAIN(TestExportFileWin)
#include "tst_export_file_win.moc"
