// Stands in for the command interpreter in the help window's test: appends the command line it was started with to
// started.txt in its working folder, one line per start.

#include <windows.h>

#include <cstdio>
#include <string>

int main() {
    const wchar_t *commandLine = GetCommandLineW();
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, commandLine, -1, nullptr, 0, nullptr, nullptr);
    std::string line(bytes > 0 ? bytes - 1 : 0, '\0');
    WideCharToMultiByte(CP_UTF8, 0, commandLine, -1, line.data(), bytes, nullptr, nullptr);
    line += '\n';
    // One write per start, in append mode: two starts at once cannot interleave their lines.
    HANDLE log = CreateFileW(L"started.txt", FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (log == INVALID_HANDLE_VALUE)
        return 1;
    DWORD written = 0;
    const BOOL ok = WriteFile(log, line.data(), DWORD(line.size()), &written, nullptr);
    CloseHandle(log);
    return ok ? 0 : 1;
}
