// The program's executable as Windows sees it: the icon Explorer shows, the version its properties show and the
// manifest that asks for visual styles and system DPI awareness.

#include <QDir>
#include <QFile>
#include <QTest>

#include <qt_windows.h>

#include <algorithm>
#include <vector>

namespace {

// The tests pass pointers into this string to Windows, so it has to live as long as they run.
const QString executable = QDir::toNativeSeparators(QStringLiteral(LOGGER_EXECUTABLE));

// One resource of the executable, as stored.
QByteArray resource(HMODULE module, const wchar_t *name, const wchar_t *type) {
    HRSRC found = FindResourceW(module, name, type);
    // Each step runs only if the one before succeeded, so a resource that is absent comes back as
    // an empty array.
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const void *data = loaded ? LockResource(loaded) : nullptr;
    if (!data)
        return {};
    // The bytes are copied, so the result does not depend on the module staying loaded.
    return QByteArray(static_cast<const char *>(data), int(SizeofResource(module, found)));
}

#pragma pack(push, 2)
// Packing to two bytes gives the stored sizes, 6 bytes for the header and 14 for an entry. With
// default alignment an entry would grow to 16, and each one after the first would be read from the
// wrong place.
struct IconGroupHeader {
    WORD reserved;
    WORD type;
    WORD count;
};
struct IconGroupEntry {
    BYTE width;
    BYTE height;
    BYTE colours;
    BYTE reserved;
    WORD planes;
    WORD bitsPerPixel;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)

} // namespace

class ExecutableResourcesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void iconInEverySize();
    void manifestAsCommitted();
    void versionOfTheProject();

private:
    HMODULE m_module = nullptr;
};

void ExecutableResourcesTest::initTestCase() {
    // Loaded as data only: the resources can be read without running any of the program's code.
    m_module = LoadLibraryExW(reinterpret_cast<const wchar_t *>(executable.utf16()), nullptr,
                              LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    QVERIFY2(m_module, qPrintable(executable));
}

void ExecutableResourcesTest::cleanupTestCase() {
    // The handle is still null if loading failed.
    if (m_module)
        FreeLibrary(m_module);
}

void ExecutableResourcesTest::iconInEverySize() {
    const QByteArray group = resource(m_module, L"MAINICON", MAKEINTRESOURCEW(14)); // RT_GROUP_ICON
    // Must come before the header is read, since a missing icon gives an empty array.
    QVERIFY(group.size() >= int(sizeof(IconGroupHeader)));
    const auto *header = reinterpret_cast<const IconGroupHeader *>(group.constData());
    QCOMPARE(header->type, WORD(1));
    // Keeps the loop below within the data: eight entries need 6 + 8 * 14 = 118 bytes.
    QCOMPARE(group.size(), int(sizeof(IconGroupHeader) + header->count * sizeof(IconGroupEntry)));
    const auto *entries = reinterpret_cast<const IconGroupEntry *>(header + 1);
    QList<int> sizes;
    for (int i = 0; i < header->count; ++i) {
        QCOMPARE(entries[i].bitsPerPixel, WORD(32));
        QCOMPARE(entries[i].width, entries[i].height);
        // The width is a single byte, so the format writes 256 as 0.
        sizes.append(entries[i].width == 0 ? 256 : entries[i].width);
        QVERIFY(!resource(m_module, MAKEINTRESOURCEW(entries[i].id), MAKEINTRESOURCEW(3)).isEmpty()); // RT_ICON
    }
    std::sort(sizes.begin(), sizes.end());
    // Sorted first, so the order of storage is free, but a missing, extra or doubled size fails.
    QCOMPARE(sizes, (QList<int>{16, 20, 24, 32, 40, 48, 128, 256}));
}

void ExecutableResourcesTest::manifestAsCommitted() {
    QFile committed(QStringLiteral(LOGGER_MANIFEST));
    QVERIFY(committed.open(QIODevice::ReadOnly));
    // Compared byte for byte, so even a changed line ending fails.
    QCOMPARE(resource(m_module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24)), committed.readAll()); // RT_MANIFEST
}

void ExecutableResourcesTest::versionOfTheProject() {
    const auto *path = reinterpret_cast<const wchar_t *>(executable.utf16());
    DWORD ignored = 0;
    std::vector<char> info(GetFileVersionInfoSizeW(path, &ignored));
    // The size is 0 when the file has no version information.
    QVERIFY(!info.empty());
    QVERIFY(GetFileVersionInfoW(path, 0, DWORD(info.size()), info.data()));

    void *value = nullptr;
    UINT length = 0;
    // The pointer returned leads into the info buffer, which must therefore outlive it.
    QVERIFY(VerQueryValueW(info.data(), L"\\", &value, &length));
    const auto *fixed = static_cast<const VS_FIXEDFILEINFO *>(value);
    const QString numbers = QStringLiteral("%1.%2.%3.%4")
                                .arg(HIWORD(fixed->dwFileVersionMS))
                                .arg(LOWORD(fixed->dwFileVersionMS))
                                .arg(HIWORD(fixed->dwFileVersionLS))
                                .arg(LOWORD(fixed->dwFileVersionLS));
    QCOMPARE(numbers, QStringLiteral(LOGGER_VERSION) + QStringLiteral(".0"));

    // The text form has three parts, without the trailing ".0" of the numeric one.
    QVERIFY(VerQueryValueW(info.data(), L"\\StringFileInfo\\040904B0\\FileVersion", &value, &length));
    QCOMPARE(QString::fromWCharArray(static_cast<const wchar_t *>(value)), QStringLiteral(LOGGER_VERSION));
}

QTEST_GUILESS_MAIN(ExecutableResourcesTest)
#include "tst_executable_resources_win.moc"
