/*
 * Converts paths for the wide-character calls and lets the system's own path resolution decide
 * what is a device.
 */
#include "native_path_win.h"

#include <QDir>

#include <string_view>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

std::wstring nativePath(const QString &path) {
    return QDir::toNativeSeparators(path).toStdWString();
}

bool namesDevice(const std::wstring &path) {
    const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    std::wstring full(size, L'\0');
    // Unlike the first call's result, this length excludes the terminating null.
    const DWORD length = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
    return length < size && std::wstring_view(full.data(), length).starts_with(LR"(\\.\)");
}
