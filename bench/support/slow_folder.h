#pragma once

#include <QByteArray>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

// A benchmark that writes to a slow disk: slow_disk (bench/save) preloaded, slowing the writes and the flushes of files
// in one folder. The benchmark defines SHIM_PATH, the preloaded library.

// The slow disk must be in place before the process starts: the first run prepares the folder and starts the
// benchmark again with the shim preloaded. Returns only in the second run, with the folder.
inline QByteArray slowFolderOrRestart(char *argv[], const QByteArray &parent, const char *bytesPerSecond,
                                      const char *flushMs) {
    if (const char *folder = std::getenv("SLOW_DISK_DIR")) {
        // The simulator and the X server need no slow disk.
        unsetenv("LD_PRELOAD");
        return folder;
    }
    QByteArray folder = parent + "/bench_save-XXXXXX";
    if (!mkdtemp(folder.data())) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    setenv("SLOW_DISK_DIR", folder.constData(), 1);
    setenv("SLOW_DISK_BYTES_PER_S", bytesPerSecond, 1);
    setenv("SLOW_DISK_FLUSH_MS", flushMs, 1);
    setenv("LD_PRELOAD", SHIM_PATH, 1);
    execv("/proc/self/exe", argv);
    std::perror("execv");
    std::exit(1);
}
