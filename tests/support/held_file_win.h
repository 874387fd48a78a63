#pragma once

#include "native_path_win.h"

#include <QString>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

// A handle another program holds on a file, with the access it took and the sharing it grants others.
class HeldFile {
public:
    HeldFile(const QString &path, DWORD access, DWORD share)
        : m_handle(CreateFileW(nativePath(path).c_str(), access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                               nullptr)) {}
    ~HeldFile() {
        if (m_handle != INVALID_HANDLE_VALUE)
            CloseHandle(m_handle);
    }
    Q_DISABLE_COPY_MOVE(HeldFile)

    bool held() const { return m_handle != INVALID_HANDLE_VALUE; }

private:
    HANDLE m_handle;
};
