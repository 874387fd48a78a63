// A slow disk for the benchmarks that write or read, preloaded into them (LD_PRELOAD): files opened for writing under
// the folder named by SLOW_DISK_DIR take their writes at SLOW_DISK_BYTES_PER_S (default 20 MB/s) and their flush to
// the disk (fsync, fdatasync) takes SLOW_DISK_FLUSH_MS (default 3000), as on a slow USB stick. With
// SLOW_DISK_READ_BYTES_PER_S set, files opened there for reading only deliver at that rate. Everything else passes
// through untouched.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <unistd.h>

namespace {

struct Slowness {
    const char *folder = std::getenv("SLOW_DISK_DIR");
    double bytesPerSecond =
        std::getenv("SLOW_DISK_BYTES_PER_S") ? std::atof(std::getenv("SLOW_DISK_BYTES_PER_S")) : 20e6;
    long flushMs = std::getenv("SLOW_DISK_FLUSH_MS") ? std::atol(std::getenv("SLOW_DISK_FLUSH_MS")) : 3000;
    // 0: reads at full speed.
    double readBytesPerSecond =
        std::getenv("SLOW_DISK_READ_BYTES_PER_S") ? std::atof(std::getenv("SLOW_DISK_READ_BYTES_PER_S")) : 0;
    std::mutex mutex;
    std::set<int> slowFiles;
    std::set<int> slowReads;
};

Slowness &slowness() {
    static Slowness s;
    return s;
}

bool isIn(const std::set<int> &files, int fd) {
    std::lock_guard lock(slowness().mutex);
    return files.count(fd) != 0;
}

void track(int fd, const char *path, int flags) {
    Slowness &s = slowness();
    if (fd < 0 || !s.folder || std::strncmp(path, s.folder, std::strlen(s.folder)) != 0)
        return;
    const bool reading = (flags & O_ACCMODE) == O_RDONLY;
    if (reading && s.readBytesPerSecond <= 0)
        return;
    std::lock_guard lock(s.mutex);
    (reading ? s.slowReads : s.slowFiles).insert(fd);
}

// A descriptor made by duplicating one (to flush a file on another thread) is not seen opening: its path tells.
bool namesSlowFile(int fd) {
    const char *folder = slowness().folder;
    if (!folder)
        return false;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t length = readlink(link, target, sizeof target - 1);
    if (length <= 0)
        return false;
    target[length] = '\0';
    return std::strncmp(target, folder, std::strlen(folder)) == 0;
}

void pause(double seconds) {
    timespec duration{time_t(seconds), long((seconds - double(time_t(seconds))) * 1e9)};
    while (nanosleep(&duration, &duration) != 0) {
    }
}

template <typename Function> Function next(const char *name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

int openWith(const char *name, const char *path, int flags, va_list arguments) {
    const mode_t mode = (flags & O_CREAT) ? mode_t(va_arg(arguments, int)) : 0;
    static const auto real = next<int (*)(const char *, int, ...)>(name);
    const int fd = real(path, flags, mode);
    track(fd, path, flags);
    return fd;
}

} // namespace

extern "C" {

int open(const char *path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const int fd = openWith("open", path, flags, arguments);
    va_end(arguments);
    return fd;
}

int open64(const char *path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const int fd = openWith("open64", path, flags, arguments);
    va_end(arguments);
    return fd;
}

ssize_t write(int fd, const void *data, size_t size) {
    static const auto real = next<ssize_t (*)(int, const void *, size_t)>("write");
    if (isIn(slowness().slowFiles, fd))
        pause(double(size) / slowness().bytesPerSecond);
    return real(fd, data, size);
}

ssize_t read(int fd, void *data, size_t size) {
    static const auto real = next<ssize_t (*)(int, void *, size_t)>("read");
    const ssize_t got = real(fd, data, size);
    if (got > 0 && isIn(slowness().slowReads, fd))
        pause(double(got) / slowness().readBytesPerSecond);
    return got;
}

int fsync(int fd) {
    static const auto real = next<int (*)(int)>("fsync");
    if (isIn(slowness().slowFiles, fd) || namesSlowFile(fd))
        pause(double(slowness().flushMs) / 1000.0);
    return real(fd);
}

int fdatasync(int fd) {
    static const auto real = next<int (*)(int)>("fdatasync");
    if (isIn(slowness().slowFiles, fd) || namesSlowFile(fd))
        pause(double(slowness().flushMs) / 1000.0);
    return real(fd);
}

int close(int fd) {
    static const auto real = next<int (*)(int)>("close");
    {
        Slowness &s = slowness();
        std::lock_guard lock(s.mutex);
        s.slowFiles.erase(fd);
        s.slowReads.erase(fd);
    }
    return real(fd);
}
}
