#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// A file found in a folder that the user or other programs can write, opened for reading only when it is a regular
// file of at most maxSize bytes: never through a symbolic link, never a pipe or a device (whose opening may block or
// have effects of its own), never a folder. A refusal or failure names its reason.
class RegularFile {
public:
    bool open(const QString &path, qint64 maxSize);
    // The whole contents; false, with the reason, when they cannot be read. Read rather than mapped: a mapped file
    // that fails to read (a bad sector, a file cut short meanwhile) ends the program instead of reporting an error.
    bool readAll(QByteArray &contents);
    QString errorString() const { return m_error; }

private:
    // The system's side: a C runtime descriptor of the file opened for reading, or -1 with m_error set.
    int openDescriptor(const QString &path);

    QFile m_file;
    QString m_error;
};
