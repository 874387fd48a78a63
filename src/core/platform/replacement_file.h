#pragma once

#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <functional>

// The output file under construction: a temporary file beside the target that takes the target's place only when it
// is complete, and is removed when it is abandoned. While it is written the program holds it so that another program
// can tell it from one whose writer died, and such leftovers are removed by the next save into the folder. A target
// that may be written but not replaced is written itself, if the caller agrees. Errors are operating-system errors in
// Windows numbering, 0 on success.
class ReplacementFile {
public:
    // What open() returns when the target could only be written in place and the caller did not agree.
    static constexpr int declined = -1;

    ReplacementFile() = default;
    ~ReplacementFile();
    Q_DISABLE_COPY_MOVE(ReplacementFile)

    // Checks that the target may be replaced and creates the temporary file; where only the target itself can be
    // written, asks mayWriteInPlace first.
    int open(const QString &target, const std::function<bool()> &mayWriteInPlace);
    // A write that stores nothing and reports no error counts as a full disk.
    int write(const char *data, std::size_t size);
    // Puts the contents on the disk and closes the file; it is closed afterwards whatever the result.
    int close();
    int replaceTarget();
    // The target itself was opened for writing: it no longer holds what it held before.
    bool targetWritten() const { return m_targetOpened; }

    // Whether a file name is one of the temporary files this class makes.
    static bool isTemporaryName(const QString &name);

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
    // Removes a temporary file of an earlier save whose program is gone; one that a program still writes stays.
    static void removeIfAbandoned(const QString &path);
    // The temporary files of saves into the target's folder that never finished.
    void removeAbandonedTemporaries() const;

    QString m_target;
    QString m_temporary;
    bool m_replacing = false;
    bool m_inPlace = false;
    bool m_targetOpened = false;
    // The permission bits of the file being replaced, on systems that have them.
    quint32 m_permissions = 0;
    // A file descriptor, or a Windows HANDLE: both systems use -1 for none.
    qintptr m_handle = -1;
};
