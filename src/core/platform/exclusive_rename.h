#pragma once

#include <QString>

// Gives the file at `from` the name `to`, in the same folder, unless a file of that name exists: then nothing changes
// and the result says so. Unlike a replacement, no existing file is ever overwritten, whatever another program does
// meanwhile.
struct ExclusiveRename {
    enum class Outcome { Renamed, NameTaken, Failed };
    Outcome outcome = Outcome::Failed;
    // The system's reason, for Failed.
    QString error;
};
ExclusiveRename renameExclusively(const QString &from, const QString &to);
