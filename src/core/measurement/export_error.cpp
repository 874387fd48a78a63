/*
 * Turns a Windows error number into the export code the user sees, and that code into its fixed
 * text. ExportResult::failure() does only the second step, so a system error has to pass through
 * exportErrorCode() first: 112 handed over directly would read as an unknown error instead of
 * "Disk Full".
 */
#include "export_error.h"

QString exportErrorMessage(int code) {
    switch (code) {
    case 2:
        return QStringLiteral("File not found");
    case 3:
        return QStringLiteral("Invalid filename");
    case 4:
        return QStringLiteral("Too many open files");
    case 5:
        return QStringLiteral("Access denied");
    case 6:
        return QStringLiteral("Invalid file handle");
    case 15:
        return QStringLiteral("Invalid drive specified");
    case 100:
        return QStringLiteral("Read past end of file");
    case 101:
        return QStringLiteral("Disk Full");
    case 102:
        return QStringLiteral("File not assigned");
    case 103:
        return QStringLiteral("File not open");
    case 104:
        return QStringLiteral("File not open for input");
    case 105:
        return QStringLiteral("File not open for output");
    case 106:
        return QStringLiteral("Invalid input");
    default:
        // Zeros pad the number to three digits: 17 reads 017, while 1295 keeps its four.
        return QStringLiteral("Unknown Run-Time error : %1").arg(code, 3, 10, QLatin1Char('0'));
    }
}

int exportErrorCode(int windowsError) {
    switch (windowsError) {
    case WindowsError::FilenameTooLong:
        return ExportCode::InvalidFilename;
    case WindowsError::SharingViolation:
    case WindowsError::DirectoryNotEmpty:
    case WindowsError::AlreadyExists:
        return ExportCode::AccessDenied;
    case WindowsError::DiskFull:
        return ExportCode::DiskFull;
    default:
        // Device errors (write-protected medium, drive not ready, ...) get codes of their own above the file errors.
        if (windowsError >= 19 && windowsError <= 31)
            return windowsError + 131;
        // Numbers such as 3, 5 and 6 already equal the codes that have messages; others, such as
        // 17, end up with the unknown-error text.
        return windowsError;
    }
}
