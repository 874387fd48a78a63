/*
 * Builds part names as text: one function expands the output pattern, the other makes an
 * alternative for a name that is taken. Neither looks at whether a file exists; callers find that
 * out by renaming.
 */
#include "part_name.h"

#include <QDir>
#include <QFileInfo>

// One pass, so inserted text is not expanded again. For number 7 begun on 5 March 2024,
// "%Y%m%d-%n.csv" gives "20240305-007.csv".
QString partName(const QString &pattern, const QDateTime &began, int number) {
    QString name;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        // A percent sign at the very end has no field after it and is kept.
        if (pattern[i] != QLatin1Char('%') || i + 1 == pattern.size()) {
            name += pattern[i];
            continue;
        }
        // An unknown field loses its percent sign: "%x" gives "x", and by the same rule "%%" gives
        // "%".
        const QChar field = pattern[++i];
        const auto twoDigits = [](int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
        if (field == QLatin1Char('Y'))
            name += QString::number(began.date().year());
        else if (field == QLatin1Char('m'))
            name += twoDigits(began.date().month());
        else if (field == QLatin1Char('d'))
            name += twoDigits(began.date().day());
        else if (field == QLatin1Char('H'))
            name += twoDigits(began.time().hour());
        else if (field == QLatin1Char('M'))
            name += twoDigits(began.time().minute());
        else if (field == QLatin1Char('S'))
            name += twoDigits(began.time().second());
        else if (field == QLatin1Char('n'))
            name += QStringLiteral("%1").arg(number, 3, 10, QLatin1Char('0'));
        else
            name += field;
    }
    return QDir::cleanPath(QDir::current().absoluteFilePath(name));
}

QString nameWithSuffix(const QString &name, int suffix) {
    const QFileInfo file(name);
    // Only the last extension is split off: "run.1.csv" gives "run.1-2.csv". A name such as ".csv"
    // has no base, so it is kept whole and gives ".csv-2".
    const QString base = file.completeBaseName().isEmpty() ? file.fileName() : file.completeBaseName();
    const QString extension =
        file.completeBaseName().isEmpty() || file.suffix().isEmpty() ? QString() : QLatin1Char('.') + file.suffix();
    return file.dir().filePath(base + QLatin1Char('-') + QString::number(suffix) + extension);
}
