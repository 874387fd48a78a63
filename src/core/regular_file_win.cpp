/*
 * Opens a file for reading and passes it on as a C runtime descriptor, or returns -1 with the
 * reason in m_error. The checks are made on the open handle rather than on the path, so they hold
 * for the very file that is read later.
 */
#include "regular_file.h"

#include <QDir>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

int RegularFile::openDescriptor(const QString &path) {
    // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself instead of what it points to, so that it can be refused.
    const HANDLE handle = CreateFileW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(path).utf16()),
                                      GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        m_error = qt_error_string(int(GetLastError()));
        return -1;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    const bool known = GetFileInformationByHandle(handle, &information);
    // The attributes mean something only when the query succeeded, so known is tested before they
    // are, here and in the choice of message.
    if (!known || GetFileType(handle) != FILE_TYPE_DISK ||
        (information.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY))) {
        m_error = known && (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
                      ? QStringLiteral("it is a symbolic link, not a file")
                      : QStringLiteral("it is not a regular file");
        CloseHandle(handle);
        return -1;
    }
    // From here the descriptor owns the handle, and closing the descriptor closes both. Only when
    // the conversion fails must the handle be closed separately.
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        m_error = QStringLiteral("no descriptor is left for it");
        CloseHandle(handle);
    }
    return fd;
}
