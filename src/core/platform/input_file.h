#pragma once

#include <QString>
#include <QtGlobal>

// A file the user chose to read, which may be anything a path can name. Only a regular file on a disk is opened: a
// folder, a device or a pipe is refused without being opened for reading, and nothing here waits for another program
// (a pipe without a writer, a terminal). Only its owner reads it.
class InputFile {
public:
    enum class Failure {
        None,
        Missing,      // nothing at the path, or a folder on the way is missing
        AccessDenied, // the system refuses to let this user read it
        NotRegular,   // a folder, a device, a pipe or a socket
        Link,         // a symbolic link, where links are refused
        Other,        // any other failure of the system: errorString() says which
    };
    // A file the user chose may be reached through a link; one found in a folder that the program keeps is not.
    enum class Links { Follow, Refuse };

    InputFile() = default;
    ~InputFile();
    Q_DISABLE_COPY_MOVE(InputFile)

    Failure open(const QString &path, Links links = Links::Follow);
    // The size when it was opened.
    qint64 size() const { return m_size; }
    // Whether the file is still as it was opened: same size, written and changed at the same times. A file rewritten
    // while it is read holds a mix of its old and new content. False also when the system cannot tell.
    bool unchangedSinceOpened() const;
    // Reads up to maxSize bytes into data: how many it read, 0 at the end of the file, -1 on a failure of the system.
    qint64 read(char *data, qint64 maxSize);
    // The system's message for the last Failure::Other or failed read.
    QString errorString() const { return m_error; }

private:
    // What tells one content of the file from another, as the system keeps it.
    struct Stamp {
        qint64 size = 0;
        qint64 modified = 0;
        qint64 changed = 0;
        bool operator==(const Stamp &) const = default;
    };

    // The system's side, one source file per platform.
    void close();
    bool readStamp(Stamp &stamp) const;

    // A file descriptor, or a Windows HANDLE: both systems use -1 for none.
    qintptr m_handle = -1;
    qint64 m_size = 0;
    Stamp m_opened;
    QString m_error;
};
