#include "recovery_lock.h"

#include "native_path_win.h"

#include <windows.h>

namespace {

// Whatever stands at path where a lock file should be, so that a new one can be made.
bool removeObstacle(const std::wstring &path) {
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    return DeleteFileW(path.c_str()) || RemoveDirectoryW(path.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND;
}

} // namespace

qintptr RecoveryLock::takeFile(const QString &lockPath, Attempt &attempt) {
    const std::wstring path = nativePath(lockPath);
    bool obstacleRemoved = false;
    for (;;) {
        // Shared for reading only: another program's open for writing fails for as long as this handle is open. The
        // system deletes the file when the handle closes, also when the process dies, so no lock file is left over.
        const HANDLE handle =
            CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                        OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            const QByteArray owner = ownerText();
            DWORD written = 0;
            SetEndOfFile(handle);
            WriteFile(handle, owner.constData(), DWORD(owner.size()), &written, nullptr);
            return reinterpret_cast<qintptr>(handle);
        }
        const DWORD error = GetLastError();
        if (error == ERROR_SHARING_VIOLATION) {
            attempt.heldElsewhere = true;
            return -1;
        }
        // A folder or a read-only file in the lock's place was left by something else than a running program.
        if (error == ERROR_ACCESS_DENIED && !obstacleRemoved && removeObstacle(path)) {
            obstacleRemoved = true;
            continue;
        }
        attempt.error = qt_error_string(int(error));
        return -1;
    }
}

void RecoveryLock::release(const QString &, qintptr handle) {
    CloseHandle(reinterpret_cast<HANDLE>(handle));
}
