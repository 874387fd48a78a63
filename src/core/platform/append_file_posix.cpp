/*
 * Appends to a new file through one POSIX descriptor and syncs it through a duplicate, so a slow
 * fdatasync need not hold up the writes. create must succeed before append or syncHandle, and each
 * descriptor is closed by its own owner.
 */
#include "append_file.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

AppendFile::~AppendFile() {
    close();
}

bool AppendFile::create(const QString &path) {
    // Readable by its owner only: it holds the measurements of someone's recording.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0) {
        m_error = qt_error_string(errno);
        return false;
    }
    m_handle = fd;
    return true;
}

bool AppendFile::append(QByteArrayView data) {
    const char *next = data.data();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t written = ::write(int(m_handle), next, std::size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            // A write of 0 sets no errno, so a full disk is reported; retrying could loop forever.
            m_error = qt_error_string(written < 0 ? errno : ENOSPC);
            return false;
        }
        next += written;
        left -= written;
    }
    return true;
}

FileSync AppendFile::syncHandle() const {
    // On failure fcntl returns -1, which is also FileSync's mark for an invalid handle.
    return FileSync(::fcntl(int(m_handle), F_DUPFD_CLOEXEC, 0));
}

FileSync::~FileSync() {
    if (m_handle != -1)
        ::close(int(m_handle));
}

bool FileSync::sync(QString &error) {
    if (::fdatasync(int(m_handle)) != 0) {
        error = qt_error_string(errno);
        return false;
    }
    return true;
}

void AppendFile::close() {
    if (m_handle != -1)
        ::close(int(m_handle));
    m_handle = -1;
}
