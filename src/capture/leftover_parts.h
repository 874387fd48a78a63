#pragma once

#include <QString>

class ConsoleStatus;

// Completes the parts that captures killed before their end (a power cut, SIGKILL) left in `folder` as recovery files
// whose names begin with `prefix`: each one that no running capture holds is written as a measurement file with the
// part's start line, named after the default pattern with "recovered" for its number, and its recovery file goes. A
// file that cannot be read stays, and is named; one damaged in part gives what can be read and is kept as damaged, and
// is named. Says on the console what it did. Returns the parts completed.
int completeLeftParts(const QString &folder, const QString &prefix, ConsoleStatus &console);
