#pragma once

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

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
    // Puts what was appended on the storage device: a power cut no longer loses it.
    bool sync();
    void close();

    bool isOpen() const { return m_handle != -1; }
    QString errorString() const { return m_error; }

private:
    // A file descriptor, or a Windows HANDLE: both systems use -1 for none.
    qintptr m_handle = -1;
    QString m_error;
};
