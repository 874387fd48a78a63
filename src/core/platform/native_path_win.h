#pragma once

#include <QString>

#include <string>

// How the Windows file calls read a path.

// The path with the system's separators, as the wide-character calls take it.
std::wstring nativePath(const QString &path);

// Whether the system takes the path for a device: the reserved names (NUL, CON, COM1, LPT1 and the like, in any
// folder) become device paths "\\.\NAME".
bool namesDevice(const std::wstring &path);
