#pragma once

#include <QString>

class QFileDialog;

// Where a file dialog of the program starts: in `proposed`, the folder it would open in by itself, unless that is the
// program's own folder (among its DLLs, where a user who installed it cannot write and nobody looks for data) or a
// folder the user cannot write; then in `documents`. Folders compare as Windows compares their names: without regard
// to letter case, the kind of slashes or a slash at the end.
QString writableStartFolder(const QString &proposed, bool proposedWritable, const QString &programFolder,
                            const QString &documents);

// Moves a file dialog that has just been made to the folder writableStartFolder() chooses for it, where the system
// needs that: on Windows, started from the Start menu, a program's working folder is its own folder.
void startInWritableFolder(QFileDialog &dialog);
