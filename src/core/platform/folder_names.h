#pragma once

#include <QDir>
#include <QStringList>

// The names of the entries in `folder` that `filters` lets through and that end with `suffix`, sorted by name.
//
// Matched here rather than with QDir's name filters or sorting, because these lists are made on file-job threads:
// a name filter is a regular expression, and on Windows the per-thread state that Qt keeps for it crashes the thread
// at its end (inside the thread-exit cleanup of the MinGW runtime), which leaves the program unable to finish.
// Names are compared as the system does: without regard to case on Windows.
QStringList folderNames(const QString &folder, QDir::Filters filters, QLatin1String suffix);
