#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>

// The lock beside a recovery file, held by the program that writes the file or offers it, for as long as it does.
// The operating system holds it for the process and lets go when the process ends, however it ends: a lock file whose
// holder is gone is free, whatever it holds, whichever machine wrote it and whatever process now has its holder's
// number. What the file holds (the holder's process number and name) is for people only.
class RecoveryLock {
public:
    struct Attempt {
        std::unique_ptr<RecoveryLock> lock;
        // A running program holds it; otherwise a failure to take it, with its reason.
        bool heldElsewhere = false;
        QString error;
    };

    // Takes the lock of the recovery file at recoveryPath, creating its file. A lock file that cannot be used (not a
    // regular file, unreadable) is removed and made anew.
    static Attempt take(const QString &recoveryPath);
    // The lock file of a recovery file: its name with ".lock" added, or where that would be too long a name, a short
    // name made from it.
    static QString pathFor(const QString &recoveryPath);

    // Removes the lock file, then lets go.
    ~RecoveryLock();
    Q_DISABLE_COPY_MOVE(RecoveryLock)

private:
    RecoveryLock(const QString &path, qintptr handle) : m_path(path), m_handle(handle) {}
    // The system's side: the handle of the lock file taken, or -1 with attempt's other fields set.
    static qintptr takeFile(const QString &path, Attempt &attempt);
    // What a lock file says of its holder, for people.
    static QByteArray ownerText();
    static void release(const QString &path, qintptr handle);

    QString m_path;
    // A file descriptor, or a Windows HANDLE.
    qintptr m_handle;
};
