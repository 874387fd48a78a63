#pragma once

#include "pacer.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The wire between the device and the reader's port. A serial line carries one byte every ten bit times, so a reader
// that polls finds frames cut wherever the last byte fell; a USB adapter then gathers the bytes into packets of at
// most 62 and hands over a packet when it is full or when its latency timer runs out. Without a baud rate the wire
// takes no time and every write arrives whole.
class LinePacer {
public:
    // USB full-speed serial adapters carry 62 data bytes in each 64-byte bulk packet.
    static constexpr std::size_t packetBytes = 62;

    // `baud` 0: no pacing. `packetMs` 0: bytes are handed over as each one has crossed the wire.
    LinePacer(int baud, int packetMs);

    bool paced() const { return m_byteTime.count() > 0; }

    // The device starts sending `bytes` at `now`, behind whatever it is still sending.
    void send(std::string_view bytes, Clock::time_point now);
    // What has reached the reader's side by `now`: each element is one hand-over (a packet, or the bytes that
    // crossed the wire since the last call).
    std::vector<std::string> take(Clock::time_point now);
    // When take() next has something to give; none while nothing is on its way.
    std::optional<Clock::time_point> nextHandOver() const;

    // Bytes sent and not yet handed over.
    std::size_t pending() const { return m_onWire.size() + m_gathered.size(); }
    // How long the wire needs to carry what is pending.
    Clock::duration drainTime() const { return m_byteTime * static_cast<long>(pending()) + m_packetTime; }
    // A new connection at `now`: nothing more arrives of what was on its way, and the adapter's latency timer
    // starts again.
    void restart(Clock::time_point now);

private:
    // Moves the bytes whose last bit has arrived by `now` from the wire to the adapter.
    void cross(Clock::time_point now);
    // Splits off the packets the gathered bytes fill.
    void cutFullPackets(std::vector<std::string> &handOvers);
    // The first instant of the latency timer's grid at or after `t`.
    Clock::time_point packetTimeAtOrAfter(Clock::time_point t) const;

    Clock::duration m_byteTime;
    Clock::duration m_packetTime;
    std::string m_onWire;
    // When the first byte on the wire has fully arrived; the others follow a byte time apart.
    Clock::time_point m_firstArrives;
    // Bytes off the wire that wait in the adapter for their packet.
    std::string m_gathered;
    // The adapter's latency timer runs on a fixed grid from this origin.
    Clock::time_point m_packetOrigin;
    Clock::time_point m_nextPacketTime;
};
