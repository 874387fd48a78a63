#include "exclusive_rename.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#ifdef __linux__
#include <sys/syscall.h>
#endif

namespace {

ExclusiveRename failure(int errnum) {
    return {errnum == EEXIST ? ExclusiveRename::Outcome::NameTaken : ExclusiveRename::Outcome::Failed,
            qt_error_string(errnum)};
}

} // namespace

ExclusiveRename renameExclusively(const QString &from, const QString &to) {
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
#ifdef __linux__
    // One step where the file system knows it: never a moment with two names.
    if (::syscall(SYS_renameat2, AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return {ExclusiveRename::Outcome::Renamed, {}};
    if (errno != EINVAL && errno != ENOSYS)
        return failure(errno);
#endif
    // A hard link is created only where no file of that name is; the old name then goes.
    if (::link(source.constData(), target.constData()) != 0)
        return failure(errno);
    ::unlink(source.constData());
    return {ExclusiveRename::Outcome::Renamed, {}};
}
