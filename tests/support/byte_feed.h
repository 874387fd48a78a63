#pragma once

#include "byte_source.h"

#include <QByteArray>

#include <functional>
#include <mutex>

// Plays a port's receive side for the recording engine: the test puts bytes in as a line would hand them over, and the
// engine takes them when it polls, or as they arrive.
class ByteFeed : public ByteSource {
public:
    void put(const QByteArray &bytes) {
        std::function<void()> arrived;
        {
            const std::lock_guard lock(m_mutex);
            m_bytes += bytes;
            arrived = m_arrived;
        }
        if (arrived)
            arrived();
    }

    qint64 waiting() const override {
        const std::lock_guard lock(m_mutex);
        return m_bytes.size();
    }
    QByteArray take() override {
        const std::lock_guard lock(m_mutex);
        return std::exchange(m_bytes, {});
    }
    bool discard() override { return !take().isEmpty(); }
    void setArrivalHandler(std::function<void()> arrived) override {
        const std::lock_guard lock(m_mutex);
        m_arrived = std::move(arrived);
    }

private:
    mutable std::mutex m_mutex;
    QByteArray m_bytes;
    std::function<void()> m_arrived;
};
