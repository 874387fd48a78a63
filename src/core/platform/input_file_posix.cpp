#include "input_file.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

InputFile::Failure failureOf(int errnum) {
    switch (errnum) {
    case ENOENT:
    case ENOTDIR:
        return InputFile::Failure::Missing;
    case EACCES:
    case EPERM:
        return InputFile::Failure::AccessDenied;
    default:
        return InputFile::Failure::Other;
    }
}

} // namespace

InputFile::~InputFile() {
    close();
}

InputFile::Failure InputFile::open(const QString &path, Links links) {
    const QByteArray name = QFile::encodeName(path);
    const bool follow = links == Links::Follow;
    // Opening a device has effects of its own (a tape rewinds, a serial port's control lines change), so the path is
    // looked at first; the descriptor is checked again below, since the path may name something else by then.
    struct stat status {};
    if ((follow ? ::stat(name.constData(), &status) : ::lstat(name.constData(), &status)) != 0) {
        m_error = qt_error_string(errno);
        return failureOf(errno);
    }
    if (S_ISLNK(status.st_mode))
        return Failure::Link;
    if (!S_ISREG(status.st_mode))
        return Failure::NotRegular;
    // Without O_NONBLOCK a pipe put in the file's place meanwhile would hold the open until a writer comes.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (follow ? 0 : O_NOFOLLOW));
    if (fd < 0) {
        m_error = qt_error_string(errno);
        return errno == ELOOP && !follow ? Failure::Link : failureOf(errno);
    }
    m_handle = fd;
    if (::fstat(fd, &status) != 0) {
        m_error = qt_error_string(errno);
        return Failure::Other;
    }
    if (!S_ISREG(status.st_mode))
        return Failure::NotRegular;
    m_size = status.st_size;
    if (!readStamp(m_opened)) {
        m_error = qt_error_string(errno);
        return Failure::Other;
    }
    // Reads of a regular file ignore the flag on Linux, but not on every system and file system.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // Doubles the read-ahead where the system has it: a slow medium then delivers while the last piece is parsed.
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return Failure::None;
}

qint64 InputFile::read(char *data, qint64 maxSize) {
    for (;;) {
        const ssize_t got = ::read(int(m_handle), data, std::size_t(maxSize));
        if (got >= 0)
            return got;
        if (errno != EINTR) {
            m_error = qt_error_string(errno);
            return -1;
        }
    }
}

bool InputFile::readStamp(Stamp &stamp) const {
    struct stat status {};
    if (::fstat(int(m_handle), &status) != 0)
        return false;
    // The change time cannot be set back by the writer, as the modification time can.
    const auto ns = [](const timespec &t) { return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec; };
    stamp = {status.st_size, ns(status.st_mtim), ns(status.st_ctim)};
    return true;
}

bool InputFile::unchangedSinceOpened() const {
    Stamp now;
    return readStamp(now) && now == m_opened;
}

void InputFile::close() {
    if (m_handle != -1)
        ::close(int(m_handle));
    m_handle = -1;
}
