#pragma once

#include <QLockFile>
#include <QString>

#include <memory>
#include <vector>

// Where the recovery files of recordings live, and which of them were left behind by runs that no longer run. Each
// file has a lock beside it that the program writing it holds for as long as it runs.

// A folder of the user's own application data, never beside the program or an export file.
QString recoveryFolder();

// A name in folder that no other recording uses, for a recording that begins now.
QString newRecoveryPath(const QString &folder);

// The lock of the recovery file at path, taken; null when a running program holds it.
std::unique_ptr<QLockFile> lockRecoveryFile(const QString &path);

// Deletes a recovery file, before its lock is given up so that no other program takes it up meanwhile.
bool removeRecoveryFile(const QString &path);

struct LeftRecording {
    QString path;
    // Held while the file is offered, so that a second program starting now does not offer it as well.
    std::unique_ptr<QLockFile> lock;
};

// The recovery files in folder whose programs no longer run, oldest first, each locked for the caller.
std::vector<LeftRecording> leftRecordings(const QString &folder);
