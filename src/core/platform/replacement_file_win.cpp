#include "replacement_file.h"

#include "export_error.h"
#include "native_path_win.h"

#include <QFileInfo>

#include <algorithm>
#include <limits>
#include <string>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace {

constexpr qsizetype maxNameLength = 255;

HANDLE asHandle(qintptr handle) {
    return reinterpret_cast<HANDLE>(handle);
}

} // namespace

int ReplacementFile::checkTarget(const QString &target) {
    m_target = target;
    // NTFS, FAT and exFAT hold names of up to 255 UTF-16 units. The system notices a longer one only where it looks
    // the name up (Wine reports it as a missing file when the finished file is renamed), so it is refused here, with
    // the error that says what is wrong.
    if (QFileInfo(target).fileName().size() > maxNameLength)
        return WindowsError::FilenameTooLong;
    const std::wstring path = nativePath(target);
    // Opening a device to probe it has effects of its own (a serial port's control lines change), and it is no file
    // the export could replace.
    if (namesDevice(path))
        return WindowsError::AccessDenied;
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND ? 0 : int(error);
    }
    // Windows refuses the probe below for a read-only file, but where the attribute is only permission bits that the
    // user overrides (Wine run by root) it would not, and the rename would replace the file.
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY))
        return WindowsError::AccessDenied;
    m_replacing = true;
    // A file that another program holds open without sharing it for writing refuses write access.
    const HANDLE probe = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (probe == INVALID_HANDLE_VALUE)
        return int(GetLastError());
    CloseHandle(probe);
    // Programs that read a file which may change meanwhile (the C runtime's fopen, most viewers) share it for writing,
    // so it may be written, but a rename over a held file fails: always when the holder does not share deleting, and on
    // some systems (Wine) even when it does. A held file is written in place, and the save still succeeds.
    const HANDLE replacer =
        CreateFileW(path.c_str(), DELETE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (replacer == INVALID_HANDLE_VALUE)
        m_inPlace = GetLastError() == ERROR_SHARING_VIOLATION;
    else
        CloseHandle(replacer);
    return 0;
}

int ReplacementFile::createTemporary(const QString &path) {
    const HANDLE handle =
        CreateFileW(nativePath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return int(GetLastError());
    m_handle = reinterpret_cast<qintptr>(handle);
    m_temporary = path;
    return 0;
}

int ReplacementFile::openInPlace() {
    // Readers that share the file for writing may keep it open meanwhile.
    const HANDLE handle = CreateFileW(nativePath(m_target).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                      TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return int(GetLastError());
    m_handle = reinterpret_cast<qintptr>(handle);
    return 0;
}

int ReplacementFile::write(const char *data, std::size_t size) {
    while (size > 0) {
        const DWORD chunk = DWORD(std::min<std::size_t>(size, std::numeric_limits<DWORD>::max()));
        DWORD written = 0;
        if (!WriteFile(asHandle(m_handle), data, chunk, &written, nullptr))
            return int(GetLastError());
        if (written == 0)
            return WindowsError::DiskFull;
        data += written;
        size -= written;
    }
    return 0;
}

int ReplacementFile::close() {
    int error = FlushFileBuffers(asHandle(m_handle)) ? 0 : int(GetLastError());
    if (!CloseHandle(asHandle(m_handle)) && error == 0)
        error = int(GetLastError());
    m_handle = -1;
    return error;
}

int ReplacementFile::renameOverTarget() {
    if (!MoveFileExW(nativePath(m_temporary).c_str(), nativePath(m_target).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return int(GetLastError());
    return 0;
}

void ReplacementFile::closeHandle() {
    if (m_handle != -1)
        CloseHandle(asHandle(m_handle));
    m_handle = -1;
}

void ReplacementFile::removeFile(const QString &path) {
    DeleteFileW(nativePath(path).c_str());
}

void ReplacementFile::removeIfAbandoned(const QString &path) {
    // A temporary file is opened sharing nothing while it is written, so the system refuses to delete it until its
    // writer has closed it or ended.
    DeleteFileW(nativePath(path).c_str());
}
