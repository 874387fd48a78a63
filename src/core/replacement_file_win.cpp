/*
 * Does the Windows work behind an output file that is built beside its target and then renamed
 * over it. The expected order is checkTarget, createTemporary or openInPlace, write, close, then
 * renameOverTarget. m_handle holds the open file between those steps and is -1 otherwise.
 */
#include "replacement_file.h"

#include "export_error.h"

#include <QDir>

#include <algorithm>
#include <limits>
#include <string>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace {

std::wstring nativePath(const QString &path) {
    return QDir::toNativeSeparators(path).toStdWString();
}

HANDLE asHandle(qintptr handle) {
    return reinterpret_cast<HANDLE>(handle);
}

} // namespace

int ReplacementFile::checkTarget(const QString &target) {
    m_target = target;
    const std::wstring path = nativePath(target);
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        // A missing file is no error: m_replacing stays false and a new file is made. Other
        // failures, such as a missing folder, are reported.
        return error == ERROR_FILE_NOT_FOUND ? 0 : int(error);
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return WindowsError::AccessDenied;
    m_replacing = true;
    // A read-only file, or one that another program holds open without sharing it, refuses write access.
    const HANDLE probe = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (probe == INVALID_HANDLE_VALUE)
        return int(GetLastError());
    CloseHandle(probe);
    return 0;
}

int ReplacementFile::createTemporary(const QString &path) {
    // CREATE_NEW fails when the name is taken, which makes open() try another. The share mode of 0
    // keeps others out until close(), which therefore has to come before the rename.
    const HANDLE handle =
        CreateFileW(nativePath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return int(GetLastError());
    m_handle = reinterpret_cast<qintptr>(handle);
    m_temporary = path;
    return 0;
}

// TRUNCATE_EXISTING discards the old contents at once. m_temporary stays empty, so the destructor
// does not delete the target.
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
        // WriteFile takes a 32-bit count, so 5,368,709,120 bytes go as 4,294,967,295 and then
        // 1,073,741,825. A shorter write is continued from where it stopped.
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
    // The handle is closed even when the flush fails, and the first error is the one reported.
    int error = FlushFileBuffers(asHandle(m_handle)) ? 0 : int(GetLastError());
    if (!CloseHandle(asHandle(m_handle)) && error == 0)
        error = int(GetLastError());
    // Keeps closeHandle(), which the destructor calls, from closing the handle a second time.
    m_handle = -1;
    return error;
}

int ReplacementFile::renameOverTarget() {
    // Without MOVEFILE_COPY_ALLOWED a move to another volume fails instead of turning into a copy.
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
