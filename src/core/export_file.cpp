#include "export_file.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <charconv>
#include <limits>
#include <memory>

#ifdef Q_OS_WIN
#include <QDir>
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <string>
#include <windows.h>
#else
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

QString L0(quint16 value) {
    QString text = QString::number(value);
    if (value <= 9)
        text.prepend(QLatin1Char('0'));
    return text;
}

namespace {

constexpr std::size_t BufferSize = std::size_t(1) << 20;
// The longest row: the row number, "; ", two signed 32-bit values with their signs, ";" and the line end.
constexpr std::size_t MaxRowSize =
    (std::numeric_limits<std::size_t>::digits10 + 1) + 2 + 2 * (std::numeric_limits<qint32>::digits10 + 2) + 1 + 2;

QString temporaryPathBeside(const QString &target) {
    // Same folder as the target, so that putting it in the target's place is a rename and never a copy.
    return QFileInfo(target).absolutePath() + QLatin1Char('/') +
           QStringLiteral(".export-%1.tmp").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

// The output file under construction: a temporary file beside the target that takes the target's place only when it
// is complete, and is removed when it is abandoned.
class ReplacementFile {
public:
    ReplacementFile() = default;
    ~ReplacementFile() { discard(); }
    Q_DISABLE_COPY_MOVE(ReplacementFile)

    // Checks that the target may be replaced and creates the temporary file. Returns an operating-system error in
    // Windows numbering, 0 on success.
    int open(const QString &target);
    bool write(const char *data, std::size_t size);
    // Puts the contents on the disk and closes the temporary file.
    bool close();
    // Returns an operating-system error in Windows numbering, 0 on success.
    int replaceTarget();

private:
    void discard();

#ifdef Q_OS_WIN
    std::wstring m_target;
    std::wstring m_temporary;
    HANDLE m_handle = INVALID_HANDLE_VALUE;
#else
    QByteArray m_target;
    QByteArray m_folder;
    QByteArray m_temporary;
    int m_fd = -1;
#endif
};

#ifdef Q_OS_WIN

std::wstring nativePath(const QString &path) {
    return QDir::toNativeSeparators(path).toStdWString();
}

int ReplacementFile::open(const QString &target) {
    m_target = nativePath(target);
    const DWORD attributes = GetFileAttributesW(m_target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND)
            return int(error);
    } else {
        if (attributes & FILE_ATTRIBUTE_DIRECTORY)
            return ERROR_ACCESS_DENIED;
        // A read-only file, or one that another program holds open without sharing it, refuses write access.
        const HANDLE probe = CreateFileW(m_target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (probe == INVALID_HANDLE_VALUE)
            return int(GetLastError());
        CloseHandle(probe);
    }
    for (;;) {
        const std::wstring temporary = nativePath(temporaryPathBeside(target));
        m_handle =
            CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (m_handle != INVALID_HANDLE_VALUE) {
            m_temporary = temporary;
            return 0;
        }
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS)
            return int(error);
    }
}

bool ReplacementFile::write(const char *data, std::size_t size) {
    while (size > 0) {
        const DWORD chunk = DWORD(std::min<std::size_t>(size, std::numeric_limits<DWORD>::max()));
        DWORD written = 0;
        if (!WriteFile(m_handle, data, chunk, &written, nullptr) || written == 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

bool ReplacementFile::close() {
    const bool flushed = FlushFileBuffers(m_handle);
    const bool closed = CloseHandle(m_handle);
    m_handle = INVALID_HANDLE_VALUE;
    return flushed && closed;
}

int ReplacementFile::replaceTarget() {
    if (!MoveFileExW(m_temporary.c_str(), m_target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return int(GetLastError());
    m_temporary.clear();
    return 0;
}

void ReplacementFile::discard() {
    if (m_handle != INVALID_HANDLE_VALUE)
        CloseHandle(m_handle);
    m_handle = INVALID_HANDLE_VALUE;
    if (!m_temporary.empty())
        DeleteFileW(m_temporary.c_str());
    m_temporary.clear();
}

#else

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

int ReplacementFile::open(const QString &target) {
    const QString resolved = resolvedTarget(target);
    m_target = QFile::encodeName(resolved);
    m_folder = QFile::encodeName(QFileInfo(resolved).absolutePath());
    struct stat existing {};
    const bool replacing = ::stat(m_target.constData(), &existing) == 0;
    if (replacing) {
        // A rename would put a plain file in place of a device or a pipe instead of writing to it.
        if (!S_ISREG(existing.st_mode))
            return WindowsError::AccessDenied;
        // A rename succeeds over a file its owner made read-only, so ask for write access to the file itself.
        const int probe = ::open(m_target.constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (probe < 0)
            return lastError();
        ::close(probe);
    } else if (errno != ENOENT) {
        return lastError();
    }
    for (;;) {
        const QByteArray temporary = QFile::encodeName(temporaryPathBeside(resolved));
        // 0666 lets the umask give a new file its usual permissions.
        m_fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (m_fd >= 0) {
            m_temporary = temporary;
            break;
        }
        if (errno != EEXIST)
            return lastError();
    }
    if (replacing && ::fchmod(m_fd, existing.st_mode & 07777) != 0)
        return lastError();
    return 0;
}

bool ReplacementFile::write(const char *data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(m_fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= std::size_t(written);
    }
    return true;
}

bool ReplacementFile::close() {
    const bool synced = ::fsync(m_fd) == 0;
    // The descriptor is released even when close reports an error, so it must not be closed again.
    const bool closed = ::close(m_fd) == 0;
    m_fd = -1;
    return synced && closed;
}

int ReplacementFile::replaceTarget() {
    if (::rename(m_temporary.constData(), m_target.constData()) != 0)
        return lastError();
    m_temporary.clear();
    // Makes the new name survive a power loss. The file is complete and in place by now, so a folder that cannot be
    // synced costs nothing the user could act on.
    const int folder = ::open(m_folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return 0;
}

void ReplacementFile::discard() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_temporary.isEmpty())
        ::unlink(m_temporary.constData());
    m_temporary.clear();
}

#endif

// Collects the output in large blocks: one system call per mebibyte instead of one per row.
class BufferedOutput {
public:
    explicit BufferedOutput(ReplacementFile &file) : m_file(file), m_data(new char[BufferSize]) {}

    // Space for size more bytes, or null when making room failed.
    char *reserve(std::size_t size) {
        if (BufferSize - m_used < size && !flush())
            return nullptr;
        return m_data.get() + m_used;
    }
    void advance(const char *end) { m_used = std::size_t(end - m_data.get()); }
    bool append(const QByteArray &bytes) {
        char *space = reserve(std::size_t(bytes.size()));
        if (!space)
            return false;
        advance(std::copy(bytes.cbegin(), bytes.cend(), space));
        return true;
    }
    bool flush() {
        const bool written = m_file.write(m_data.get(), m_used);
        m_used = 0;
        return written;
    }

private:
    ReplacementFile &m_file;
    std::unique_ptr<char[]> m_data;
    std::size_t m_used = 0;
};

QByteArray clockLine(QLatin1String label, const ClockTime &time) {
    const QString line = label % L0(time.hour) % QLatin1Char(':') % L0(time.minute) % QLatin1Char(':') %
                         L0(time.second) % QLatin1Char(':') % QString::number(time.hundredths) % QLatin1String("\r\n");
    return line.toLatin1();
}

char *formatRow(char *out, std::size_t number, qint32 time, qint32 distance) {
    char *const end = out + MaxRowSize;
    out = std::to_chars(out, end, number).ptr;
    *out++ = ';';
    *out++ = ' ';
    out = std::to_chars(out, end, time).ptr;
    *out++ = ';';
    out = std::to_chars(out, end, distance).ptr;
    *out++ = '\r';
    *out++ = '\n';
    return out;
}

} // namespace

ExportResult writeMeasurementFile(const QString &path, const ClockTime &start, const ClockTime &end,
                                  std::span<const qint32> times, std::span<const qint32> distances) {
    Q_ASSERT(times.size() == distances.size());
    const std::size_t count = std::min(times.size(), distances.size());

    // No system has a file without a name, and its folder would be a guess where the temporary file must not go.
    if (path.isEmpty())
        return ExportResult::failure(ExportCode::InvalidFilename);
    ReplacementFile file;
    if (const int error = file.open(path))
        return ExportResult::failure(exportErrorCode(error));

    BufferedOutput out(file);
    const bool headWritten = out.append(clockLine(QLatin1String("Start time:"), start)) &&
                             out.append(clockLine(QLatin1String("End time:"), end)) &&
                             out.append(QByteArrayLiteral("LP       ;      czas w ms        ;      odleglosc\r\n"));
    if (!headWritten)
        return ExportResult::failure(ExportCode::DiskFull);
    for (std::size_t k = 0; k < count; ++k) {
        char *row = out.reserve(MaxRowSize);
        if (!row)
            return ExportResult::failure(ExportCode::DiskFull);
        out.advance(formatRow(row, k + 1, times[k], distances[k]));
    }
    if (!out.flush() || !file.close())
        return ExportResult::failure(ExportCode::DiskFull);

    if (const int error = file.replaceTarget())
        return ExportResult::failure(exportErrorCode(error));
    return {};
}
