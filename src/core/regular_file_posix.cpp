#include "regular_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int RegularFile::openDescriptor(const QString &path) {
    // O_NONBLOCK keeps a pipe from holding the open until a writer comes; the type is checked before anything is read.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        m_error = errno == ELOOP ? QStringLiteral("it is a symbolic link, not a file") : qt_error_string(errno);
        return -1;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        m_error = S_ISDIR(status.st_mode) ? QStringLiteral("it is a folder, not a file")
                                          : QStringLiteral("it is not a regular file");
        ::close(fd);
        return -1;
    }
    // Reads of a regular file never block; the flag only served the open.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}
