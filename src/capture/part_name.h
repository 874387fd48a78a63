#pragma once

#include <QDateTime>
#include <QString>

// The file name of a part from the output pattern: %Y %m %d %H %M %S are the local date and time the part began, %n
// its number (three digits at least), %% a percent sign. A relative pattern is taken from the current folder.
QString partName(const QString &pattern, const QDateTime &began, int number);

// The name to use when `name` is taken: "data.csv" gives "data-2.csv", "data-3.csv" and so on.
QString nameWithSuffix(const QString &name, int suffix);
