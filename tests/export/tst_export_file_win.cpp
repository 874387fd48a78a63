/*
 * Exports over files that Windows guards and checks that each attempt either replaces the old
 * content completely or is refused with code 5 and the old content intact. Each test works in its
 * own temporary folder, puts an obstacle at the target path, calls writeExample and compares the
 * result. The folder listing is compared as well, so a leftover extra file fails the test. Files
 * are held open through a scoped handle, which must be gone before the content is read back.
 */
#include "export_example.h"

#include <QTemporaryDir>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace {

std::wstring nativePath(const QString &path) {
    return QDir::toNativeSeparators(path).toStdWString();
}

// A handle another program holds on a file, with the sharing it grants others.
class HeldFile {
public:
    // A failed open is not reported here, so a test must check held() before relying on the
    // obstacle.
    HeldFile(const QString &path, DWORD share)
        : m_handle(CreateFileW(nativePath(path).c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~HeldFile() {
        if (m_handle != INVALID_HANDLE_VALUE)
            CloseHandle(m_handle);
    }
    Q_DISABLE_COPY_MOVE(HeldFile)

    bool held() const { return m_handle != INVALID_HANDLE_VALUE; }

private:
    HANDLE m_handle;
};

} // namespace

// The Win32 file calls meet failures of their own: attributes, files held open by other programs, device names.
class TestExportFileWin : public QObject {
    Q_OBJECT

private slots:
    void readOnlyFileStaysUnchanged();
    void fileHeldWithoutSharingStaysUnchanged();
    void fileHeldBySharingReaderIsReplaced();
    void deviceNamesAreRefused_data();
    void deviceNamesAreRefused();
};

void TestExportFileWin::readOnlyFileStaysUnchanged() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.csv"));
    createFile(path, earlierExport);
    QVERIFY(SetFileAttributesW(nativePath(path).c_str(), FILE_ATTRIBUTE_READONLY));

    const ExportResult result = writeExample(path);
    // Cleared before the checks, because a failing QCOMPARE returns at once and would leave the
    // file read-only.
    SetFileAttributesW(nativePath(path).c_str(), FILE_ATTRIBUTE_NORMAL);
    QCOMPARE(result.code, 5);
    QCOMPARE(result.message, QStringLiteral("Access denied"));
    QCOMPARE(contents(path), earlierExport);
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("data.csv")});
}

void TestExportFileWin::fileHeldWithoutSharingStaysUnchanged() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.csv"));
    createFile(path, earlierExport);
    ExportResult result;
    {
        // Share mode 0 refuses every other open of the file while this handle lives, so the block
        // must end before contents() reads it.
        const HeldFile holder(path, 0);
        QVERIFY(holder.held());
        result = writeExample(path);
    }
    QCOMPARE(result.code, 5);
    QCOMPARE(result.message, QStringLiteral("Access denied"));
    QCOMPARE(contents(path), earlierExport);
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("data.csv")});
}

void TestExportFileWin::fileHeldBySharingReaderIsReplaced() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.csv"));
    // Compared in full with exampleBytes afterwards, so any of these 10000 old bytes left behind
    // fails the test.
    createFile(path, QByteArray(10000, 'x'));
    ExportResult result;
    {
        // How the C runtime's fopen and most viewers open a file: others may read and write it, not delete it.
        const HeldFile reader(path, FILE_SHARE_READ | FILE_SHARE_WRITE);
        QVERIFY(reader.held());
        result = writeExample(path);
    }
    QVERIFY2(result.ok(), qPrintable(result.message));
    QCOMPARE(contents(path), exampleBytes);
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("data.csv")});
}

void TestExportFileWin::deviceNamesAreRefused_data() {
    QTest::addColumn<QString>("name");

    QTest::newRow("NUL") << QStringLiteral("NUL");
    // Lower case, since Windows matches device names without regard to case.
    QTest::newRow("con") << QStringLiteral("con");
    QTest::newRow("serial port") << QStringLiteral("COM1");
}

void TestExportFileWin::deviceNamesAreRefused() {
    QFETCH(QString, name);

    QTemporaryDir dir;
    const ExportResult result = writeExample(dir.filePath(name));
    QCOMPARE(result.code, 5);
    QCOMPARE(result.message, QStringLiteral("Access denied"));
    // A refused name must leave nothing in the folder, not even a temporary file.
    QVERIFY(entries(dir.path()).isEmpty());
}

QTEST_GUILESS_MAIN(TestExportFileWin)
#include "tst_export_file_win.moc"
