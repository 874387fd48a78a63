/*
 * Opens a file through a system descriptor, refuses it above a size limit, and reads it whole into
 * memory; readAll() needs a successful open() first.
 */
#include "regular_file.h"

bool RegularFile::open(const QString &path, qint64 maxSize) {
    const int fd = openDescriptor(path);
    if (fd < 0)
        return false;
    if (!m_file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        m_error = m_file.errorString();
        return false;
    }
    if (m_file.size() > maxSize) {
        m_error = QStringLiteral("it is larger than any file of its kind");
        m_file.close();
        return false;
    }
    return true;
}

bool RegularFile::readAll(QByteArray &contents) {
    const qint64 size = m_file.size();
    contents.resize(size);
    qint64 read = 0;
    // A read may return fewer bytes than asked for, so it is repeated; zero before size is reached
    // means the file has shrunk.
    while (read < size) {
        const qint64 got = m_file.read(contents.data() + read, size - read);
        if (got <= 0) {
            m_error = got < 0 ? m_file.errorString() : QStringLiteral("it was cut short while being read");
            contents.clear();
            return false;
        }
        read += got;
    }
    return true;
}
