#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// A private X server for a benchmark that must paint through a real display: started before QApplication, with
// DISPLAY and the platform pointing at it. Without Xvfb, or when told to stay offscreen, the benchmark paints
// offscreen and says so.
class VirtualDisplay {
public:
    explicit VirtualDisplay(bool wanted) {
        if (wanted && start())
            return;
        qputenv("QT_QPA_PLATFORM", "offscreen");
        std::printf("display: offscreen%s\n", wanted ? " (Xvfb did not start)" : "");
    }
    ~VirtualDisplay() {
        if (m_server <= 0)
            return;
        ::kill(m_server, SIGTERM);
        ::waitpid(m_server, nullptr, 0);
    }
    VirtualDisplay(const VirtualDisplay &) = delete;
    VirtualDisplay &operator=(const VirtualDisplay &) = delete;

private:
    // The server picks a free display number itself and writes it to the pipe, so benchmarks started together never
    // race for one.
    bool start() {
        int pipeEnds[2];
        if (::pipe(pipeEnds) != 0)
            return false;
        const QByteArray fd = QByteArray::number(pipeEnds[1]);
        const char *argv[] = {"Xvfb",         "-displayfd", fd.constData(), "-screen", "0",
                              "1920x1200x24", "-nolisten",  "tcp",          nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const bool spawned =
            ::posix_spawnp(&m_server, "Xvfb", &actions, nullptr, const_cast<char **>(argv), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeEnds[1]);
        QByteArray number;
        char piece[16];
        pollfd reader{pipeEnds[0], POLLIN, 0};
        while (spawned && !number.endsWith('\n') && ::poll(&reader, 1, 10000) > 0) {
            const ssize_t n = ::read(pipeEnds[0], piece, sizeof piece);
            if (n <= 0)
                break;
            number.append(piece, n);
        }
        ::close(pipeEnds[0]);
        if (!spawned)
            m_server = 0;
        if (number.trimmed().isEmpty())
            return false;
        qputenv("DISPLAY", ':' + number.trimmed());
        qputenv("QT_QPA_PLATFORM", "xcb");
        std::printf("display: Xvfb :%s\n", number.trimmed().constData());
        return true;
    }

    pid_t m_server = 0;
};
