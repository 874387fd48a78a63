#pragma once

#include <QString>

// Input/output error codes of the export as the user sees them, with their fixed messages.
namespace ExportCode {
inline constexpr int InvalidFilename = 3;
inline constexpr int AccessDenied = 5;
inline constexpr int DiskFull = 101;
} // namespace ExportCode

// Windows system error codes the export meets; the other platforms translate their errors into these first, so that
// one mapping gives the same codes everywhere.
namespace WindowsError {
inline constexpr int InvalidFunction = 1;
inline constexpr int PathNotFound = 3;
inline constexpr int TooManyOpenFiles = 4;
inline constexpr int AccessDenied = 5;
inline constexpr int InvalidHandle = 6;
inline constexpr int NotEnoughMemory = 8;
inline constexpr int InvalidDrive = 15;
inline constexpr int NotSameDevice = 17;
inline constexpr int WriteProtect = 19;
inline constexpr int NotReady = 21;
inline constexpr int GeneralFailure = 31;
inline constexpr int SharingViolation = 32;
inline constexpr int FileExists = 80;
inline constexpr int InvalidParameter = 87;
inline constexpr int DiskFull = 112;
inline constexpr int DirectoryNotEmpty = 145;
inline constexpr int AlreadyExists = 183;
inline constexpr int FilenameTooLong = 206;
inline constexpr int FileTooLarge = 223;
inline constexpr int DiskQuotaExceeded = 1295;
} // namespace WindowsError

// The message of an export error code; codes without a message of their own read "Unknown Run-Time error : 007".
QString exportErrorMessage(int code);

// The export error code for an operating-system error in Windows numbering.
int exportErrorCode(int windowsError);

#ifndef Q_OS_WIN
// The Windows numbering of a POSIX errno value, for the errors that creating, writing and replacing a file can give.
int windowsErrorFromErrno(int errnum);
#endif

// What an export attempt ended with: code 0 and no message on success. A stop on request is neither a success nor an
// error the user must be told of: code 0, no message, and cancelled set.
struct ExportResult {
    int code = 0;
    QString message;
    bool cancelled = false;
    // A failure or a stop that came after an existing file had to be written in place: it no longer holds what it held.
    bool targetChanged = false;

    bool ok() const { return code == 0 && !cancelled; }
    static ExportResult failure(int code) { return {code, exportErrorMessage(code)}; }
    static ExportResult cancellation() { return {0, QString(), true}; }
};
