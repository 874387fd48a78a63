#pragma once

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include <utility>

// A second handle to a file, with which its contents can be forced to the storage device on another thread while it
// is written through the first: a slow disk then holds up only that thread.
class FileSync {
public:
    FileSync() = default;
    explicit FileSync(qintptr handle) : m_handle(handle) {}
    FileSync(FileSync &&other) noexcept : m_handle(std::exchange(other.m_handle, -1)) {}
    FileSync &operator=(FileSync &&other) noexcept {
        std::swap(m_handle, other.m_handle);
        return *this;
    }
    ~FileSync();

    bool isValid() const { return m_handle != -1; }
    // Puts what was written before the call on the storage device; false with the system's message otherwise.
    bool sync(QString &error);

private:
    qintptr m_handle = -1;
};

// A new file written only at its end, whose contents can be forced to the storage device. Only its owner reads and
// writes it. A failed call leaves the system's message in errorString().
class AppendFile {
public:
    AppendFile() = default;
    ~AppendFile();
    Q_DISABLE_COPY_MOVE(AppendFile)

    // Creates path, which must not exist yet.
    bool create(const QString &path);
    // Hands the bytes to the operating system: a crash of the program no longer loses them.
    bool append(QByteArrayView data);
    // A handle for putting what was appended on the storage device (a power cut then no longer loses it), invalid
    // when the system has none to give.
    FileSync syncHandle() const;
    void close();

    bool isOpen() const { return m_handle != -1; }
    QString errorString() const { return m_error; }

private:
    // A file descriptor, or a Windows HANDLE: both systems use -1 for none.
    qintptr m_handle = -1;
    QString m_error;
};
