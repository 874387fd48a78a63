#pragma once

#include "recovery_format.h"
#include "recovery_lock.h"

#include <QString>
#include <QStringList>

#include <memory>

// What becomes of the recovery files that runs which no longer run left behind. A file goes only when nothing in it is
// needed any more: its samples are safe (saved, or discarded), or it holds a header alone. One of which only a part
// could be read is then kept under a name that is not offered again. A file that cannot be read, or holds nothing that
// can, is never deleted: it is named, with the reason, for one notice once every file was seen to.
//
// Scanning a folder and reading a file may take long: they are for a file job's thread.
class LeftoverRecordings {
public:
    // What reading one file found.
    struct Found {
        QString path;
        // Held until the file is settled, so that no other program offers it meanwhile.
        std::unique_ptr<RecoveryLock> lock;
        // A running program holds the lock: it writes the file, or offers it.
        bool heldElsewhere = false;
        // Why the file could not be read; empty when it was.
        QString unreadable;
        RecoveredRecording recording;
    };

    enum class Fate {
        // Another running program has it.
        PassOver,
        // Its samples are offered to the user.
        Offer,
        // Nothing in it is needed any more.
        Remove,
        // It cannot be read, or another version of the program wrote it: it stays as it is, and is named.
        Name,
        // Nothing in it could be read: it is kept under a name that is not offered again, and named.
        RenameUnreadable,
        // Its samples are safe, and what could not be read of it is kept under a name that is not offered again, and
        // named.
        RenameDamaged,
    };

    // The files in folder to see to, oldest first. Locks left there without their file by runs that are gone go first.
    static QStringList scan(const QString &folder);
    // Takes the lock of the file at path and reads the file.
    static Found read(const QString &path);

    static Fate fateOnceRead(const Found &found);
    // For a file that was offered, once its samples are safe: saved, or discarded.
    static Fate fateOnceSafe(const Found &found);
    void carryOut(Fate fate, const Found &found);

    // The files named, each with the reason, in the order they were seen to.
    const QStringList &named() const { return m_named; }

private:
    void name(const QString &path, const QString &reason);

    QStringList m_named;
};
