/*
 * Saves exports under real POSIX faults and then checks the result code, the bytes and mode of the
 * target, and what is left in its folder. Storage faults come from small file systems mounted for
 * one test, while refused permission changes come from a system call filter that can't be removed
 * and so runs in a forked child. Limits that act on the whole process, such as a file size limit
 * or a changed user, sit in objects whose block closes before the results are checked. A test that
 * lacks the rights to make its fault is skipped, not failed.
 */
#include "export_example.h"
#include "file_size_limit.h"
#include "replacement_file.h"
#include "unprivileged_user.h"

#include <QProcess>
#include <QTemporaryDir>

#include <cerrno>
#include <cstddef>
#include <fcntl.h>
#include <linux/filter.h>
#include <linux/fs.h>
#include <linux/seccomp.h>
#include <optional>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A failed QCOMPARE records the failure and returns from this helper alone, so the calling test
// carries on to its next line.
void setPermissions(const QString &path, mode_t bits) {
    QCOMPARE(chmod(QFile::encodeName(path).constData(), bits), 0);
}

// Follows symbolic links, as stat does. The struct starts zeroed, so a path that can't be read
// yields mode 0, which matches neither a pipe nor any of the modes expected here.
struct stat status(const QString &path) {
    struct stat result {};
    stat(QFile::encodeName(path).constData(), &result);
    return result;
}

// The mask drops the file type and keeps the permission, set-id and sticky bits: a regular file
// with st_mode 0100640 gives 0640.
mode_t permissionBits(const QString &path) {
    return status(path).st_mode & 07777;
}

// The values climb by step and start over every 1900 rows, so they stay small for any count. With
// first 1000 and step 10, row index 1899 holds 19990 and index 1900 holds 1000 again.
QList<qint32> manyValues(int count, qint32 first, qint32 step) {
    QList<qint32> values(count);
    for (int k = 0; k < count; ++k)
        values[k] = first + step * (k % 1900);
    return values;
}

// The storage faults a process can't cause by itself come from file systems mounted for the test, which needs the
// right to mount (root). Each is taken away again when the test ends.
class ScratchDisk {
public:
    enum Kind {
        // A tmpfs of 64 KiB: writes beyond it fail with ENOSPC, a real full disk.
        Full,
        // An ext4 file system on a loop device whose image file is made immutable once it is mounted: the file
        // system below then refuses every block written back, and the data's owner sees EIO when it syncs.
        Failing,
    };

    // Reports no error: each early return leaves m_mounted false, so a caller has to ask mounted()
    // before it uses the folder.
    ScratchDisk(Kind kind, const QString &parent) : m_kind(kind), m_mountPoint(parent + QStringLiteral("/disk")) {
        if (geteuid() != 0 || !QDir().mkdir(m_mountPoint))
            return;
        // Needs no image file, so m_image stays empty, and setImmutable() takes that as a sign
        // that there is nothing to change.
        if (kind == Full) {
            m_mounted = ::mount("tmpfs", QFile::encodeName(m_mountPoint).constData(), "tmpfs", 0, "size=64k") == 0;
            return;
        }
        m_image = parent + QStringLiteral("/disk.img");
        QFile image(m_image);
        // The resize sets the length to 16 MiB (16 << 20 = 16777216 bytes), which gives mkfs.ext4
        // the size of the file system to make.
        if (!image.open(QIODevice::WriteOnly) || !image.resize(16 << 20))
            return;
        image.close();
        // The mount is tried only after mkfs has succeeded. With lazy initialisation switched off,
        // mkfs writes the inode tables and the journal itself, so the kernel has no such work left
        // to do in the background once the image refuses writes.
        m_mounted =
            quietly(QStringLiteral("mkfs.ext4"),
                    {QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("-E"),
                     QStringLiteral("nodiscard,lazy_itable_init=0,lazy_journal_init=0"), m_image}) &&
            quietly(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("loop"), m_image, m_mountPoint});
    }
    // The flag goes first: an immutable image can't be deleted, even by root, and the temporary
    // folder around it has to be removed afterwards. MNT_DETACH takes the mount out of the tree
    // even if something still holds a file open on it.
    ~ScratchDisk() {
        setImmutable(false);
        if (m_mounted)
            ::umount2(QFile::encodeName(m_mountPoint).constData(), MNT_DETACH);
    }
    // A copy would unmount the same folder a second time and clear the flag while the first object
    // still relies on it.
    Q_DISABLE_COPY_MOVE(ScratchDisk)

    bool mounted() const { return m_mounted; }
    // Gives the path even when nothing is mounted there; files written to it would then land on
    // the ordinary file system and meet no fault.
    QString folder() const { return m_mountPoint; }

    // Starts the failures of a failing disk; what is on it so far stays readable. False when the storage below
    // does not fail as it should.
    bool breakStorage() {
        if (m_kind != Failing || !m_mounted)
            return false;
        // syncfs writes out everything still cached for this mount. It has to come before the
        // flag, because data not yet in the image by then could no longer get there.
        const int folder = ::open(QFile::encodeName(m_mountPoint).constData(), O_RDONLY | O_DIRECTORY);
        const bool synced = folder >= 0 && ::syncfs(folder) == 0;
        if (folder >= 0)
            ::close(folder);
        // From here on the image stays immutable until the destructor clears the flag, also when
        // the probe below shows that writes still get through.
        if (!synced || !setImmutable(true))
            return false;
        // Not every file system below honours the flag for a file that is already open.
        const QByteArray probe = QFile::encodeName(m_mountPoint + QStringLiteral("/probe"));
        // The write of 5 bytes should succeed, since it only reaches the page cache; the fsync
        // pushes it down to the image and meets the EIO. errno is read in the same expression,
        // before close or unlink can overwrite it.
        const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT, 0600);
        const bool fails = fd >= 0 && ::write(fd, "probe", 5) == 5 && ::fsync(fd) != 0 && errno == EIO;
        if (fd >= 0)
            ::close(fd);
        ::unlink(probe.constData());
        return fails;
    }

private:
    // QProcess captures the program's output instead of showing it. A program that is not
    // installed, crashes, exits with another code than 0 or outlasts the default wait of 30
    // seconds counts as a failure.
    static bool quietly(const QString &program, const QStringList &arguments) {
        QProcess process;
        process.start(program, arguments);
        return process.waitForFinished() && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }

    // Returns whether the flag was really changed, which needs a file system that supports it and
    // the right to set it. The image is opened for reading only, because an immutable file can't
    // be opened for writing and clearing the flag must still work.
    bool setImmutable(bool on) {
        if (m_image.isEmpty())
            return false;
        const int fd = ::open(QFile::encodeName(m_image).constData(), O_RDONLY);
        int flags = 0;
        bool changed = false;
        if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            // Starts from the flags just read, so the other attributes of the image keep their
            // values.
            flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
            changed = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        if (fd >= 0)
            ::close(fd);
        return changed;
    }

    Kind m_kind;
    QString m_mountPoint;
    // Empty for a full disk, and when the constructor gave up before it chose an image.
    QString m_image;
    // Set only by a mount that succeeded; the destructor unmounts nothing without it.
    bool m_mounted = false;
};

// Makes every change of permissions in this process fail with EPERM, as a file system without Unix permissions
// (FAT, many network shares) answers it. There is no way back, so it is for a child process.
bool refusePermissionChanges() {
    // Loads the number of the system call and compares it with SYS_fchmod. On a match the jump of
    // 0 goes to the next instruction, which returns EPERM; otherwise the jump of 1 skips that one
    // and the call is allowed.
    sock_filter program[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_fchmod, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    // The length is a count of instructions, 4 here, not of bytes.
    const sock_fprog filter{sizeof(program) / sizeof(program[0]), program};
    // The order matters: without no_new_privs the kernel refuses a filter from a process that
    // lacks administrative rights.
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

} // namespace

// What only POSIX systems have: permission bits, symbolic links, pipes, resource limits, and storage faults made
// with mounted file systems.
class TestExportFilePosix : public QObject {
    Q_OBJECT

private slots:
    void newFileGetsUsualPermissions();
    void replacementKeepsPermissions();
    void refusedPermissionsDoNotFailTheSave();
    void writesThroughSymbolicLink();
    void pipeIsRefused();
    void readOnlyFileStaysUnchanged();
    void readOnlyFolderRefusesNewFile();
    void readOnlyFolderWritesExistingFileInPlace_data();
    void readOnlyFolderWritesExistingFileInPlace();
    void writeFailures_data();
    void writeFailures();
    void abandonedTemporaryFilesAreRemoved();
    void vanishedFolder();
};

void TestExportFilePosix::newFileGetsUsualPermissions() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.csv"));
    // A mask of 022 turns the usual 0666 into 0644. The old mask is put back before the first
    // check, because a failed check leaves the test at once and the changed mask would reach the
    // tests after it.
    const mode_t previousMask = umask(022);
    const ExportResult result = writeExample(path);
    umask(previousMask);
    QVERIFY2(result.ok(), qPrintable(result.message));
    QCOMPARE(permissionBits(path), mode_t(0644));
}

void TestExportFilePosix::replacementKeepsPermissions() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.csv"));
    createFile(path, earlierExport);
    // A mode that differs from the 0644 a new file gets under the common mask of 022, so a match
    // below means the old mode was carried over.
    setPermissions(path, 0640);

    const ExportResult result = writeExample(path);
    QVERIFY2(result.ok(), qPrintable(result.message));
    QCOMPARE(contents(path), exampleBytes);
    QCOMPARE(permissionBits(path), mode_t(0640));
}

void TestExportFilePosix::refusedPermissionsDoNotFailTheSave() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.csv"));
    createFile(path, earlierExport);
    setPermissions(path, 0600);

    // The filter lasts as long as its process, so the save runs in a child and the parent keeps
    // its right to change permissions.
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // With no umask, a replacement made with the usual permissions would be open to everyone.
        umask(0);
        // The exit status carries the export's code, 0 for success, and 255 stands for a filter
        // that could not be installed. _exit runs no destructors; otherwise the child's copy of
        // dir would delete the folder before the parent has looked into it.
        _exit(refusePermissionChanges() ? writeExample(path).code : 255);
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    QCOMPARE(contents(path), exampleBytes);
    // Shows that the refused fchmod did not widen access: with the child's mask of 0, a file made
    // with 0666 would show up here as 0666.
    QCOMPARE(permissionBits(path), mode_t(0600));
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("data.csv")});
}

void TestExportFilePosix::writesThroughSymbolicLink() {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("real.csv"));
    const QString link = dir.filePath(QStringLiteral("link.csv"));
    createFile(target, earlierExport);
    QVERIFY(QFile::link(target, link));

    const ExportResult result = writeExample(link);
    QVERIFY2(result.ok(), qPrintable(result.message));
    // Renaming the new file onto the path as given would have put a regular file where the link
    // was, and left the target with its old bytes.
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(contents(target), exampleBytes);
    QCOMPARE(entries(dir.path()), (QStringList{QStringLiteral("link.csv"), QStringLiteral("real.csv")}));
}

void TestExportFilePosix::pipeIsRefused() {
    QTemporaryDir dir;
    const QString pipe = dir.filePath(QStringLiteral("pipe"));
    QCOMPARE(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);

    // No one reads from the pipe, so a plain open for writing would block here for ever. Getting
    // an answer at all is part of the test.
    const ExportResult result = writeExample(pipe);
    QCOMPARE(result.code, 5);
    QCOMPARE(result.message, QStringLiteral("Access denied"));
    // The pipe itself must still be there, not a regular file that took its name.
    QVERIFY(S_ISFIFO(status(pipe).st_mode));
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("pipe")});
}

void TestExportFilePosix::readOnlyFileStaysUnchanged() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.csv"));
    ExportResult result;
    {
        // Root passes permission checks whatever the bits say, so the save has to run as another
        // user. The file is created inside the block too, so that this user may change its mode.
        UnprivilegedUser user(dir.path());
        if (!user.active())
            QSKIP("cannot change to an unprivileged user");
        createFile(path, earlierExport);
        setPermissions(path, 0444);
        // The folder is writable, and a rename over a file asks only for rights on the folder. The
        // refusal must therefore come from the file's own mode.
        result = writeExample(path);
    }
    QCOMPARE(result.code, 5);
    QCOMPARE(result.message, QStringLiteral("Access denied"));
    QCOMPARE(contents(path), earlierExport);
    QCOMPARE(permissionBits(path), mode_t(0444));
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("data.csv")});
}

void TestExportFilePosix::readOnlyFolderRefusesNewFile() {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("locked"));
    ExportResult result;
    {
        UnprivilegedUser user(dir.path());
        if (!user.active())
            QSKIP("cannot change to an unprivileged user");
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("locked")));
        // Mode 0555 still allows listing and entering the folder, but not adding a name to it. The
        // user made the folder and so may change its mode.
        setPermissions(folder, 0555);
        result = writeExample(folder + QStringLiteral("/data.csv"));
    }
    QCOMPARE(result.code, 5);
    QCOMPARE(result.message, QStringLiteral("Access denied"));
    QVERIFY(entries(folder).isEmpty());
}

// "changed" is expected only where a failure left the file altered. A completed write in place
// reports false, although the bytes are new.
void TestExportFilePosix::readOnlyFolderWritesExistingFileInPlace_data() {
    QTest::addColumn<bool>("agreed");
    QTest::addColumn<int>("fileSizeLimit");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("changed");

    constexpr int noLimit = -1;
    QTest::newRow("agreed") << true << noLimit << true << false;
    QTest::newRow("declined: the file stays as it was") << false << noLimit << false << false;
    // The limit of 100 bytes is below the size of the example export, so the write breaks off part
    // way and the file holds neither the old content nor the new.
    QTest::newRow("agreed, then the disk fills: the file was changed") << true << 100 << false << true;
}

// A folder that refuses new files leaves only the file itself to write: the writer asks first, and says when a failure
// left the file changed.
void TestExportFilePosix::readOnlyFolderWritesExistingFileInPlace() {
    QFETCH(bool, agreed);
    QFETCH(int, fileSizeLimit);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("locked"));
    const QString path = folder + QStringLiteral("/data.csv");
    // Much longer than the example export, so a write in place that did not shorten the file would
    // leave a tail of x behind and fail the comparison.
    const QByteArray earlier(10000, 'x');
    ExportResult result;
    ino_t before = 0;
    QStringList asked;
    {
        UnprivilegedUser user(dir.path());
        if (!user.active())
            QSKIP("cannot change to an unprivileged user");
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("locked")));
        createFile(path, earlier);
        setPermissions(path, 0640);
        setPermissions(folder, 0555);
        // The inode number tells a write into the same file from a replacement, which would bring
        // a new inode under the old name.
        before = status(path).st_ino;
        JobProgress progress;
        // Any other question is noted as "?", so the comparison of the list below fails on a wrong
        // question as well as on a second one.
        progress.setAsker([&](JobQuestion question) {
            asked.append(question == JobQuestion::WriteInPlace ? QStringLiteral("in place") : QStringLiteral("?"));
            progress.answer(agreed);
        });
        {
            // Its block covers the save alone, so the limit is gone before anything else is done.
            std::optional<FileSizeLimit> limit;
            if (fileSizeLimit >= 0)
                QVERIFY(limit.emplace(rlim_t(fileSizeLimit)).active());
            result = writeMeasurementFile(path, exampleStart, exampleEnd, exampleTimes, exampleDistances, &progress);
        }
        // Lets the temporary folder be removed again by a user that is not root.
        setPermissions(folder, 0755);
    }
    QCOMPARE(asked, QStringList{QStringLiteral("in place")});
    QTEST(result.ok(), "ok");
    QTEST(result.targetChanged, "changed");
    // Declining counts as cancelled; running into the size limit after agreeing is a failure and
    // does not.
    QCOMPARE(result.cancelled, !agreed);
    // Together with the next line this separates the three cases: new bytes when it succeeded, old
    // bytes when declined, and neither when the limit cut the write short.
    QCOMPARE(contents(path) == exampleBytes, result.ok());
    QCOMPARE(contents(path) == earlier, !agreed);
    QCOMPARE(status(path).st_ino, before);
    QCOMPARE(permissionBits(path), mode_t(0640));
    QCOMPARE(entries(folder), QStringList{QStringLiteral("data.csv")});
}

// Disks are passed as int so that -1 can mean none; the first Kind has the value 0, so the test
// has to ask for disk >= 0.
void TestExportFilePosix::writeFailures_data() {
    QTest::addColumn<int>("fileSizeLimit");
    QTest::addColumn<int>("disk");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");

    constexpr int noLimit = -1;
    constexpr int noDisk = -1;
    const QString fileTooLarge = QStringLiteral("Unknown Run-Time error : 223");
    QTest::newRow("file size limit: no byte fits") << 0 << noDisk << 3 << 223 << fileTooLarge;
    QTest::newRow("file size limit: short write at the final flush") << 100 << noDisk << 3 << 223 << fileTooLarge;
    // The limit is 2097152 bytes. From row 100000 on a row takes at least 18 bytes, as in "100000;
    // 1000;100" with its line end, so these rows alone need over 3.6 million bytes and the limit
    // falls among the rows.
    QTest::newRow("file size limit: while streaming rows")
        << 2 * 1024 * 1024 << noDisk << 300000 << 223 << fileTooLarge;
    QTest::newRow("full disk") << noLimit << int(ScratchDisk::Full) << 300000 << 101 << QStringLiteral("Disk Full");
    // Three rows fit easily, so no write runs out of space and the error can come only from
    // forcing the data to the disk.
    QTest::newRow("failing disk") << noLimit << int(ScratchDisk::Failing) << 3 << 162
                                  << QStringLiteral("Unknown Run-Time error : 162");
}

void TestExportFilePosix::writeFailures() {
    QFETCH(int, fileSizeLimit);
    QFETCH(int, disk);
    QFETCH(int, rows);
    QFETCH(int, code);
    QFETCH(QString, message);

    QTemporaryDir dir;
    // Declared after dir, so it is destroyed first: the disk is unmounted and its image made
    // deletable before the temporary folder is removed.
    std::optional<ScratchDisk> scratch;
    QString folder = dir.path();
    if (disk >= 0) {
        scratch.emplace(ScratchDisk::Kind(disk), dir.path());
        if (!scratch->mounted())
            QSKIP("cannot mount a file system for the fault (needs root, and a loop device for a failing disk)");
        // A fresh ext4 file system has a lost+found folder at its root, which would appear in the
        // listing checked at the end; a folder of its own holds only what the test puts there.
        folder = scratch->folder() + QStringLiteral("/out");
        QVERIFY(QDir().mkdir(folder));
    }
    const QString path = folder + QStringLiteral("/data.csv");
    // Has to exist before breakStorage(), which syncs it to the image. Made later, it would itself
    // be lost to the fault.
    createFile(path, earlierExport);
    if (disk == ScratchDisk::Failing && !scratch->breakStorage())
        QSKIP("the storage under the loop device does not fail");

    ExportResult result;
    {
        std::optional<FileSizeLimit> limit;
        if (fileSizeLimit >= 0)
            QVERIFY(limit.emplace(rlim_t(fileSizeLimit)).active());
        result =
            writeMeasurementFile(path, exampleStart, exampleEnd, manyValues(rows, 1000, 10), manyValues(rows, 100, 1));
    }
    QCOMPARE(result.code, code);
    QCOMPARE(result.message, message);
    // Whatever went wrong, the earlier export is whole and, as the listing shows, no temporary
    // file stays behind.
    QCOMPARE(contents(path), earlierExport);
    QCOMPARE(entries(folder), QStringList{QStringLiteral("data.csv")});
}

// A save that a crash ended leaves its temporary file; the next save into the folder removes it, but not the file of a
// save that is still being written, nor anything that only looks alike.
void TestExportFilePosix::abandonedTemporaryFilesAreRemoved() {
    QTemporaryDir dir;
    // The first two names carry eight hexadecimal digits, the third letters that are no such
    // digits. Only the lock taken below tells the second from the first.
    const QString abandoned = dir.filePath(QStringLiteral(".export-0123abcd.tmp"));
    const QString beingWritten = dir.filePath(QStringLiteral(".export-89abcdef.tmp"));
    const QString lookalike = dir.filePath(QStringLiteral(".export-notours.tmp"));
    for (const QString &path : {abandoned, beingWritten, lookalike})
        createFile(path, "rows\r\n");
    const int writer = ::open(QFile::encodeName(beingWritten).constData(), O_WRONLY | O_CLOEXEC);
    QVERIFY(writer >= 0);
    // A flock lock belongs to the open file description, so it also holds against a second open of
    // the file in this same process. It is kept until the save is over, since closing the
    // descriptor gives it up.
    QCOMPARE(::flock(writer, LOCK_EX | LOCK_NB), 0);

    QVERIFY(writeExample(dir.filePath(QStringLiteral("data.csv"))).ok());
    ::close(writer);
    QCOMPARE(entries(dir.path()), (QStringList{QStringLiteral(".export-89abcdef.tmp"),
                                               QStringLiteral(".export-notours.tmp"), QStringLiteral("data.csv")}));
}

void TestExportFilePosix::vanishedFolder() {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("gone"));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("gone")));

    // Works on the replacement file step by step, because the folder has to disappear between
    // opening and replacing, a moment that a single call of the writer does not offer.
    ReplacementFile file;
    QCOMPARE(file.open(folder + QStringLiteral("/data.csv"), [] { return true; }), 0);
    QVERIFY(QDir(folder).removeRecursively());
    // Writing and closing still succeed: on POSIX an open descriptor keeps a deleted file alive.
    // The lost folder shows only when the file has to take its final name.
    QCOMPARE(file.write(exampleBytes.constData(), std::size_t(exampleBytes.size())), 0);
    QCOMPARE(file.close(), 0);
    const int code = exportErrorCode(file.replaceTarget());
    QCOMPARE(code, 3);
    QCOMPARE(exportErrorMessage(code), QStringLiteral("Invalid filename"));
}

QTEST_GUILESS_MAIN(TestExportFilePosix)
#include "tst_export_file_posix.moc"
