#include "recovery_lock.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Whatever stands at path where a lock file should be, so that a new one can be made.
bool removeObstacle(const QByteArray &path) {
    return ::unlink(path.constData()) == 0 || ::rmdir(path.constData()) == 0 || errno == ENOENT;
}

bool sameFile(int fd, const QByteArray &path) {
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::lstat(path.constData(), &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

} // namespace

qintptr RecoveryLock::takeFile(const QString &lockPath, Attempt &attempt) {
    const QByteArray path = QFile::encodeName(lockPath);
    bool obstacleRemoved = false;
    for (;;) {
        // No link is followed and no pipe waited on: the folder may hold anything.
        const int fd =
            ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0600);
        struct stat status {};
        const bool usable = fd >= 0 && ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
        if (!usable) {
            const int error = fd >= 0 ? EINVAL : errno;
            if (fd >= 0)
                ::close(fd);
            // A lock file that no program can hold (a folder, a link, one this user may not open) was left by
            // something else than a running program; it is made anew, once. Other errors (no descriptor left, an
            // input/output error) say nothing about the lock, which stays.
            const bool obstacle = error == EINVAL || error == ELOOP || error == EISDIR || error == EACCES ||
                                  error == EPERM || error == ENXIO;
            if (obstacle && !obstacleRemoved && removeObstacle(path)) {
                obstacleRemoved = true;
                continue;
            }
            attempt.error = error == EINVAL ? QStringLiteral("its lock is not a file") : qt_error_string(error);
            return -1;
        }
        // A file system without locks (some network shares) cannot tell a running holder from a gone one; the recovery
        // file protects the recording all the same, so the lock counts as taken there.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
            ::close(fd);
            attempt.heldElsewhere = true;
            return -1;
        }
        // The holder before may have removed the file between our open and our lock: then the lock is on a file that
        // no longer has this name, and another program may be making the new one.
        if (!sameFile(fd, path)) {
            ::close(fd);
            continue;
        }
        const QByteArray owner = ownerText();
        if (::ftruncate(fd, 0) == 0 && ::write(fd, owner.constData(), std::size_t(owner.size())) < 0) {
            // What the file says is for people only; the lock holds without it.
        }
        return fd;
    }
}

void RecoveryLock::release(const QString &path, qintptr handle) {
    // Removed while still held, so that no other program takes up a lock file that is about to vanish.
    ::unlink(QFile::encodeName(path).constData());
    ::close(int(handle));
}
