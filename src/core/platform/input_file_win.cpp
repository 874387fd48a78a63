#include "input_file.h"

#include "native_path_win.h"

#include <algorithm>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace {

InputFile::Failure failureOf(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return InputFile::Failure::Missing;
    case ERROR_ACCESS_DENIED:
        return InputFile::Failure::AccessDenied;
    default:
        return InputFile::Failure::Other;
    }
}

HANDLE asHandle(qintptr handle) {
    return reinterpret_cast<HANDLE>(handle);
}

} // namespace

InputFile::~InputFile() {
    close();
}

InputFile::Failure InputFile::open(const QString &path, Links links) {
    const std::wstring name = nativePath(path);
    const bool follow = links == Links::Follow;
    // Opening a device has effects of its own (a serial port's control lines change), so device names are refused
    // before anything is opened.
    if (namesDevice(name))
        return Failure::NotRegular;
    // The system refuses to open a folder as a file with "access denied", which would blame the user's rights.
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) && !follow)
        return Failure::Link;
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return Failure::NotRegular;
    // Other programs may go on reading, writing, renaming or deleting the file meanwhile: a save to this name must not
    // fail because it is being read.
    const HANDLE handle = CreateFileW(
        name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN | (follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT), nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        m_error = qt_error_string(int(error));
        return failureOf(error);
    }
    m_handle = reinterpret_cast<qintptr>(handle);
    // A pipe or a device that was not named as one.
    if (GetFileType(handle) != FILE_TYPE_DISK)
        return Failure::NotRegular;
    if (!readStamp(m_opened)) {
        m_error = qt_error_string(int(GetLastError()));
        return Failure::Other;
    }
    m_size = m_opened.size;
    return Failure::None;
}

qint64 InputFile::read(char *data, qint64 maxSize) {
    DWORD got = 0;
    if (!ReadFile(asHandle(m_handle), data, DWORD(std::min<qint64>(maxSize, 1 << 30)), &got, nullptr)) {
        const DWORD error = GetLastError();
        if (error == ERROR_HANDLE_EOF)
            return 0;
        m_error = qt_error_string(int(error));
        return -1;
    }
    return got;
}

bool InputFile::readStamp(Stamp &stamp) const {
    LARGE_INTEGER size{};
    FILE_BASIC_INFO times{};
    if (!GetFileSizeEx(asHandle(m_handle), &size) ||
        !GetFileInformationByHandleEx(asHandle(m_handle), FileBasicInfo, &times, sizeof times))
        return false;
    // The change time cannot be set back by the writer, as the last write time can.
    stamp = {size.QuadPart, times.LastWriteTime.QuadPart, times.ChangeTime.QuadPart};
    return true;
}

bool InputFile::unchangedSinceOpened() const {
    Stamp now;
    return readStamp(now) && now == m_opened;
}

void InputFile::close() {
    if (m_handle != -1)
        CloseHandle(asHandle(m_handle));
    m_handle = -1;
}
