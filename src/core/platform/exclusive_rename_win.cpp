/*
 * Renames through a single MoveFileExW call and sorts its error into a taken name or any other
 * failure, each with the system's message.
 */
#include "exclusive_rename.h"

#include "native_path_win.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

ExclusiveRename renameExclusively(const QString &from, const QString &to) {
    // Without MOVEFILE_REPLACE_EXISTING the system refuses a name that is taken.
    if (MoveFileExW(nativePath(from).c_str(), nativePath(to).c_str(), MOVEFILE_WRITE_THROUGH))
        return {ExclusiveRename::Outcome::Renamed, {}};
    // Read at once, since a later system call may overwrite it.
    const DWORD error = GetLastError();
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)
        return {ExclusiveRename::Outcome::NameTaken, qt_error_string(int(error))};
    return {ExclusiveRename::Outcome::Failed, qt_error_string(int(error))};
}
