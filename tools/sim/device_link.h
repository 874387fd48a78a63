#pragma once

#include <string>
#include <string_view>

// The simulator's end of the line: the master side of a pseudo-terminal it creates, or a serial device it was given.
// Writes never block: what the line does not take at once waits in a backlog, written out as room appears.
class DeviceLink {
public:
    // An empty `device` means: create a pseudo-terminal on each open().
    explicit DeviceLink(std::string device);
    ~DeviceLink();
    DeviceLink(const DeviceLink &) = delete;
    DeviceLink &operator=(const DeviceLink &) = delete;

    // Throws std::system_error when the line cannot be created or opened.
    void open();
    void close();
    bool isOpen() const { return m_fd >= 0; }
    // The path a reader opens; a new pseudo-terminal may get a new one.
    const std::string &path() const { return m_path; }
    int fd() const { return m_fd; }

    // Whether some program has the pseudo-terminal open; a serial device is always taken to have a reader.
    bool readerPresent() const;
    // Forgets the backlog and what a departed reader left unread, so the next reader starts at a frame boundary.
    void discardUnread();

    bool backlogged() const { return !m_backlog.empty(); }
    // Throws std::system_error when the line fails (a serial adapter pulled out, for instance).
    void send(std::string_view bytes);
    void flush();
    // Everything sent has left the backlog and, on a pseudo-terminal, has been read. When the reader holds the
    // terminal exclusively, what it has read cannot be seen, and the answer stays false.
    bool settled() const;

private:
    bool isPseudoTerminal() const { return m_device.empty(); }
    void openPseudoTerminal();
    void openDevice();

    std::string m_device;
    std::string m_path;
    int m_fd = -1;
    std::string m_backlog;
};
