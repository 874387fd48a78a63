#pragma once

#include <QString>
#include <QStringList>

// Where the recovery files of recordings live. Each file has a lock beside it (RecoveryLock) that the program writing
// it holds for as long as it runs, and a program offering it holds while it does.

// A folder of the user's own application data, never beside the program or an export file.
QString recoveryFolder();

// A name in folder that no other recording uses, for a recording that begins now, beginning with `prefix` (the
// command-line recorder's files are hidden among its output files). It is short enough for its lock's name to fit
// beside it.
QString newRecoveryPath(const QString &folder, const QString &prefix = {});

// Deletes a recovery file; its lock, held by the caller, goes when the caller lets go of it.
bool removeRecoveryFile(const QString &path);

// Renames a recovery file of which only a part could be read to a name that is not offered again, so that what could
// not be read stays for whoever wants to look at it. Returns the new path, or an empty string when the rename failed.
QString keepAsDamaged(const QString &path);

// The paths of the recovery files in folder whose names begin with `prefix`, oldest first, whatever state they are
// in; nothing is opened.
QStringList recoveryFiles(const QString &folder, const QString &prefix = {});

// Lock files in folder without their recovery file whose holder is gone: a run that ended between making the lock and
// making its file. Removed.
void removeOrphanLocks(const QString &folder);
