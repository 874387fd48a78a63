/*
 * Appends to a new file through one Windows handle and flushes it through a duplicate, which
 * another thread can own. create must succeed before append or syncHandle, and closing either
 * handle leaves the other usable.
 */
#include "append_file.h"

#include "native_path_win.h"

#include <windows.h>

namespace {

HANDLE nativeHandle(qintptr handle) {
    return reinterpret_cast<HANDLE>(handle);
}

} // namespace

AppendFile::~AppendFile() {
    close();
}

bool AppendFile::create(const QString &path) {
    // CREATE_NEW fails on an existing name. While the handle is open, others may read the file but
    // not write it.
    const HANDLE file = ::CreateFileW(nativePath(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        m_error = qt_error_string(int(::GetLastError()));
        return false;
    }
    m_handle = reinterpret_cast<qintptr>(file);
    return true;
}

bool AppendFile::append(QByteArrayView data) {
    const char *next = data.data();
    qsizetype left = data.size();
    while (left > 0) {
        // WriteFile counts in a DWORD, so 3 GiB goes out in three calls of 1 GiB.
        const DWORD chunk = DWORD(qMin<qsizetype>(left, 1 << 30));
        DWORD written = 0;
        if (!::WriteFile(nativeHandle(m_handle), next, chunk, &written, nullptr)) {
            m_error = qt_error_string(int(::GetLastError()));
            return false;
        }
        if (written == 0) {
            m_error = qt_error_string(ERROR_DISK_FULL);
            return false;
        }
        next += written;
        left -= written;
    }
    return true;
}

FileSync AppendFile::syncHandle() const {
    HANDLE copy = nullptr;
    const HANDLE process = ::GetCurrentProcess();
    // Failure must give a default FileSync: copy would be null, which isValid() takes for a
    // handle.
    if (!::DuplicateHandle(process, nativeHandle(m_handle), process, &copy, 0, FALSE, DUPLICATE_SAME_ACCESS))
        return FileSync();
    return FileSync(reinterpret_cast<qintptr>(copy));
}

FileSync::~FileSync() {
    if (m_handle != -1)
        ::CloseHandle(nativeHandle(m_handle));
}

bool FileSync::sync(QString &error) {
    // The flush needs write access, which DUPLICATE_SAME_ACCESS carried over.
    if (!::FlushFileBuffers(nativeHandle(m_handle))) {
        error = qt_error_string(int(::GetLastError()));
        return false;
    }
    return true;
}

void AppendFile::close() {
    if (m_handle != -1)
        ::CloseHandle(nativeHandle(m_handle));
    m_handle = -1;
}
