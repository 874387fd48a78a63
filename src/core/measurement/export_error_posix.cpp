/*
 * Translates errno values into Windows numbers, the first of two steps: the result still has to go
 * through exportErrorCode(), as when ENOSPC becomes 112 here and 101 there.
 */
#include "export_error.h"

#include <cerrno>

int windowsErrorFromErrno(int errnum) {
    switch (errnum) {
    case EACCES:
    case EPERM:
    case EISDIR: // Windows refuses to open a folder as a file with "access denied"
        return WindowsError::AccessDenied;
    case ENOENT:
    case ENOTDIR:
    case ELOOP:
        // This is 3, which exportErrorCode() leaves alone, so a missing folder reads "Invalid
        // filename".
        return WindowsError::PathNotFound;
    case ENAMETOOLONG:
        return WindowsError::FilenameTooLong;
    case ENOSPC:
        return WindowsError::DiskFull;
    case EDQUOT:
        return WindowsError::DiskQuotaExceeded;
    case EFBIG:
        return WindowsError::FileTooLarge;
    case EROFS:
        // 19 lies in the device range, so the user sees code 150.
        return WindowsError::WriteProtect;
    case ENXIO:
        return WindowsError::NotReady;
    case ENODEV:
        return WindowsError::InvalidDrive;
    case EMFILE:
    case ENFILE:
        return WindowsError::TooManyOpenFiles;
    case EBADF:
        return WindowsError::InvalidHandle;
    case EBUSY:
    case ETXTBSY:
        return WindowsError::SharingViolation;
    case EEXIST:
        return WindowsError::AlreadyExists;
    case ENOTEMPTY:
        return WindowsError::DirectoryNotEmpty;
    case ENOMEM:
        return WindowsError::NotEnoughMemory;
    case EXDEV:
        return WindowsError::NotSameDevice;
    case EINVAL:
        return WindowsError::InvalidParameter;
    case ENOSYS:
    case EOPNOTSUPP:
        return WindowsError::InvalidFunction;
    default:
        // Even an errno of 0 gives 31 here, so the result is never 0, the value that means
        // success.
        return WindowsError::GeneralFailure;
    }
}
