#pragma once

#include <QString>
#include <QtGlobal>

#include <cstddef>

// The output file under construction: a temporary file beside the target that takes the target's place only when it
// is complete, and is removed when it is abandoned. A target that may be written but not replaced is written itself.
// Errors are operating-system errors in Windows numbering, 0 on success.
class ReplacementFile {
public:
    ReplacementFile() = default;
    ~ReplacementFile();
    Q_DISABLE_COPY_MOVE(ReplacementFile)

    // Checks that the target may be replaced and creates the temporary file.
    int open(const QString &target);
    // A write that stores nothing and reports no error counts as a full disk.
    int write(const char *data, std::size_t size);
    // Puts the contents on the disk and closes the file; it is closed afterwards whatever the result.
    int close();
    int replaceTarget();

private:
    // The system's side, one source file per platform.

    // Settles the path really written (m_target), whether a file is there to be replaced, and whether that file must be
    // written in place because it can be written but not replaced.
    int checkTarget(const QString &target);
    // Creates path, which must not exist yet, as the open file and remembers it in m_temporary. A file being replaced
    // lends it its permissions where the file system allows.
    int createTemporary(const QString &path);
    // Opens the target as the file, emptied.
    int openInPlace();
    int renameOverTarget();
    void closeHandle();
    static void removeFile(const QString &path);

    QString m_target;
    QString m_temporary;
    bool m_replacing = false;
    bool m_inPlace = false;
    // The permission bits of the file being replaced, on systems that have them.
    quint32 m_permissions = 0;
    // A file descriptor, or a Windows HANDLE: both systems use -1 for none.
    qintptr m_handle = -1;
};
