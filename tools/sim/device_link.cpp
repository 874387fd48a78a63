#include "device_link.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <system_error>
#include <termios.h>
#include <unistd.h>

namespace {

[[noreturn]] void throwSystemError(const std::string &what) {
    throw std::system_error(errno, std::generic_category(), what);
}

// Raw, so that the reader sees the frames byte for byte: no echo, no line editing, no CR/LF translation.
void makeRaw(int fd) {
    termios settings{};
    if (::tcgetattr(fd, &settings) != 0)
        return;
    ::cfmakeraw(&settings);
    ::cfsetispeed(&settings, B115200);
    ::cfsetospeed(&settings, B115200);
    settings.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
    settings.c_cflag |= CLOCAL | CREAD;
    ::tcsetattr(fd, TCSANOW, &settings);
}

} // namespace

DeviceLink::DeviceLink(std::string device) : m_device(std::move(device)) {}

DeviceLink::~DeviceLink() {
    close();
}

void DeviceLink::open() {
    m_backlog.clear();
    if (isPseudoTerminal())
        openPseudoTerminal();
    else
        openDevice();
}

void DeviceLink::openPseudoTerminal() {
    m_fd = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (m_fd < 0)
        throwSystemError("cannot create a pseudo-terminal");
    const char *name = nullptr;
    if (::grantpt(m_fd) != 0 || ::unlockpt(m_fd) != 0 || (name = ::ptsname(m_fd)) == nullptr) {
        const int error = errno;
        close();
        errno = error;
        throwSystemError("cannot set up the pseudo-terminal");
    }
    m_path = name;
    // Opening the slave once also arms the hang-up report on the master: until the slave has been opened, the master
    // does not report that nobody has it open, and readerPresent() would be fooled.
    const int slave = ::open(m_path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (slave < 0) {
        const int error = errno;
        close();
        errno = error;
        throwSystemError("cannot open " + m_path);
    }
    makeRaw(slave);
    ::close(slave);
}

void DeviceLink::openDevice() {
    m_path = m_device;
    m_fd = ::open(m_path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_APPEND);
    if (m_fd < 0)
        throwSystemError("cannot open " + m_path);
    if (::isatty(m_fd))
        makeRaw(m_fd);
}

void DeviceLink::close() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_backlog.clear();
}

bool DeviceLink::readerPresent() const {
    if (!isPseudoTerminal())
        return true;
    pollfd master{m_fd, POLLOUT, 0};
    return ::poll(&master, 1, 0) >= 0 && (master.revents & POLLHUP) == 0;
}

void DeviceLink::discardUnread() {
    m_backlog.clear();
    if (!isPseudoTerminal())
        return;
    // Without a reader the terminal still buffers what was written; a later reader would get it as a stale head.
    const int slave = ::open(m_path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (slave >= 0) {
        ::tcflush(slave, TCIFLUSH);
        ::close(slave);
    }
}

void DeviceLink::send(std::string_view bytes) {
    m_backlog.append(bytes);
    flush();
}

void DeviceLink::flush() {
    while (!m_backlog.empty()) {
        const ssize_t written = ::write(m_fd, m_backlog.data(), m_backlog.size());
        if (written > 0) {
            m_backlog.erase(0, static_cast<std::size_t>(written));
        } else if (written == 0 || errno == EAGAIN || errno == EWOULDBLOCK) {
            return;
        } else if (errno != EINTR) {
            throwSystemError("cannot write to " + m_path);
        }
    }
}

bool DeviceLink::settled() const {
    if (backlogged())
        return false;
    if (!isPseudoTerminal())
        return true;
    const int slave = ::open(m_path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (slave < 0)
        return false;
    // Written bytes reach the terminal's input queue through a kernel work item, so a count taken right after a write
    // can still read 0. Polling the slave first completes that hand-over.
    pollfd input{slave, POLLIN, 0};
    ::poll(&input, 1, 0);
    int unread = -1;
    const bool known = ::ioctl(slave, FIONREAD, &unread) == 0;
    ::close(slave);
    return known && unread == 0;
}
