#pragma once

#include "pty_device.h"

#include <QFile>

#include <memory>

// A device that can be pulled out and plugged in again, reached through a link that follows it as
// /dev/serial/by-id/... follows a USB adapter. Every plugging in is a new pseudo-terminal, at a path of its own.
class ReplugDevice {
public:
    explicit ReplugDevice(QString linkPath) : m_link(std::move(linkPath)) { plugIn(); }
    ~ReplugDevice() { unplug(); }
    ReplugDevice(const ReplugDevice &) = delete;
    ReplugDevice &operator=(const ReplugDevice &) = delete;

    // The path the program is given: the link.
    const QString &path() const { return m_link; }
    bool isPlugged() const { return m_line && m_line->isValid() && QFile::exists(m_link); }
    PtyDevice &line() { return *m_line; }
    qint64 write(const QByteArray &data) { return m_line->write(data); }

    void plugIn() {
        m_line = std::make_unique<PtyDevice>();
        QFile::remove(m_link);
        QFile::link(m_line->path(), m_link);
    }
    // The port side sees a hang-up, and the link goes, as udev removes it.
    void unplug() {
        if (m_line)
            m_line->closeMaster();
        QFile::remove(m_link);
    }

private:
    QString m_link;
    std::unique_ptr<PtyDevice> m_line;
};
