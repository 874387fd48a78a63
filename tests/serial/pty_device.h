#pragma once

#include <QByteArray>
#include <QString>

#include <cerrno>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

// A pseudo-terminal pair standing in for a serial device: the program under test opens path(), the test plays the
// device on the master side.
class PtyDevice {
public:
    PtyDevice() {
        if (::openpty(&m_master, &m_slave, nullptr, nullptr, nullptr) != 0)
            return;
        // The device never blocks the test: a full line shows as a short write.
        ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
        m_path = QString::fromLocal8Bit(::ttyname(m_slave));
    }
    ~PtyDevice() {
        closeMaster();
        if (m_slave >= 0)
            ::close(m_slave);
    }
    PtyDevice(const PtyDevice &) = delete;
    PtyDevice &operator=(const PtyDevice &) = delete;

    bool isValid() const { return m_master >= 0 && !m_path.isEmpty(); }
    // The device path a serial port opens.
    QString path() const { return m_path; }

    // Sends bytes as the device; returns how many the line took (fewer once the port's side is full).
    qint64 write(const QByteArray &data) {
        qint64 sent = 0;
        while (m_master >= 0 && sent < data.size()) {
            const ssize_t n = ::write(m_master, data.constData() + sent, size_t(data.size() - sent));
            if (n > 0)
                sent += n;
            else if (n < 0 && errno == EINTR)
                continue;
            else
                break;
        }
        return sent;
    }

    // The line settings the port side currently runs with.
    termios lineSettings() const {
        termios settings{};
        ::tcgetattr(m_slave, &settings);
        return settings;
    }

    // Unplugs the device: the port side sees a hang-up, as when a USB adapter is pulled out.
    void closeMaster() {
        if (m_master >= 0)
            ::close(m_master);
        m_master = -1;
    }

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_path;
};
