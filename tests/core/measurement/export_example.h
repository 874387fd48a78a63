#pragma once

#include "export_file.h"

#include <QDir>
#include <QFile>
#include <QTest>

// The example measurement of the export tests, and what a save left behind.

inline const QByteArray header = QByteArrayLiteral("LP       ;      czas w ms        ;      odleglosc\r\n");
inline const ClockTime exampleStart{9, 5, 3, 7};
inline const ClockTime exampleEnd{10, 15, 42, 58};
inline const QList<qint32> exampleTimes{12345, 12445, 12545};
inline const QList<qint32> exampleDistances{678, 680, 1024};
inline const QByteArray exampleClock = QByteArrayLiteral("Start time:09:05:03:7\r\nEnd time:10:15:42:58\r\n");
inline const QByteArray exampleBytes =
    exampleClock + header + QByteArrayLiteral("1; 12345;678\r\n2; 12445;680\r\n3; 12545;1024\r\n");
// What a file holds before a save that must not touch it.
inline const QByteArray earlierExport = QByteArrayLiteral("a good earlier export\r\n");

inline ExportResult writeExample(const QString &path) {
    return writeMeasurementFile(path, exampleStart, exampleEnd, exampleTimes, exampleDistances);
}

inline QByteArray contents(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void createFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.errorString()));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Everything in a folder, hidden files included: a left-over temporary file starts with a dot.
inline QStringList entries(const QString &folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}
