#include "replacement_file.h"

#include "export_error.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int lastError() {
    return windowsErrorFromErrno(errno);
}

QString resolvedTarget(const QString &path) {
    // Renaming onto a symbolic link would replace the link and leave the file it names untouched.
    const QFileInfo info(path);
    if (!info.isSymLink())
        return path;
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.symLinkTarget() : canonical;
}

} // namespace

int ReplacementFile::checkTarget(const QString &target) {
    m_target = resolvedTarget(target);
    const QByteArray path = QFile::encodeName(m_target);
    struct stat existing {};
    if (::stat(path.constData(), &existing) != 0)
        return errno == ENOENT ? 0 : lastError();
    // A rename would put a plain file in place of a device or a pipe instead of writing to it.
    if (!S_ISREG(existing.st_mode))
        return WindowsError::AccessDenied;
    m_replacing = true;
    m_permissions = existing.st_mode & 07777;
    // A rename succeeds over a file its owner made read-only, so ask for write access to the file itself.
    const int probe = ::open(path.constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (probe < 0)
        return lastError();
    ::close(probe);
    return 0;
}

int ReplacementFile::createTemporary(const QString &path) {
    // A replacement starts with the permissions of the file it replaces, less the umask, so that it is never more open
    // than that file even where the exact bits can't be set. 0666 lets the umask give a new file its usual ones.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY,
                          m_replacing ? mode_t(m_permissions) : mode_t(0666));
    if (fd < 0)
        return lastError();
    m_handle = fd;
    m_temporary = path;
    // Held for as long as this file is written: a save into the folder after this program died finds it free and
    // removes the file. Where the file system has no such locks the file is never taken for abandoned.
    ::flock(fd, LOCK_EX | LOCK_NB);
    // File systems without Unix permissions (FAT, many network shares) refuse this; the save must not fail for it.
    if (m_replacing)
        ::fchmod(fd, mode_t(m_permissions));
    return 0;
}

int ReplacementFile::openInPlace() {
    const int fd = ::open(QFile::encodeName(m_target).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return lastError();
    m_handle = fd;
    return 0;
}

int ReplacementFile::write(const char *data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(int(m_handle), data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return lastError();
        if (written == 0)
            return WindowsError::DiskFull;
        data += written;
        size -= std::size_t(written);
    }
    return 0;
}

int ReplacementFile::close() {
    int error = ::fsync(int(m_handle)) == 0 ? 0 : lastError();
    // The descriptor is released even when close reports an error, so it must not be closed again.
    if (::close(int(m_handle)) != 0 && error == 0)
        error = lastError();
    m_handle = -1;
    return error;
}

int ReplacementFile::renameOverTarget() {
    if (::rename(QFile::encodeName(m_temporary).constData(), QFile::encodeName(m_target).constData()) != 0)
        return lastError();
    // Makes the new name survive a power loss. The file is complete and in place by now, so a folder that cannot be
    // synced costs nothing the user could act on.
    const int folder =
        ::open(QFile::encodeName(QFileInfo(m_target).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return 0;
}

void ReplacementFile::closeHandle() {
    if (m_handle != -1)
        ::close(int(m_handle));
    m_handle = -1;
}

void ReplacementFile::removeFile(const QString &path) {
    ::unlink(QFile::encodeName(path).constData());
}

void ReplacementFile::removeIfAbandoned(const QString &path) {
    const QByteArray name = QFile::encodeName(path);
    // Without following a link or waiting on a pipe: the name was found in a folder that others may write.
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return;
    struct stat opened {};
    struct stat named {};
    // Free of its writer's lock, and still the file of that name once the lock is taken.
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::lstat(name.constData(), &named) == 0 && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
        ::unlink(name.constData());
    ::close(fd);
}
