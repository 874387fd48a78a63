/*
 * Models a serial line by moving bytes between two strings: send() queues them on the wire,
 * cross() shifts those that have arrived into the gathered bytes, and take() cuts these into
 * hand-overs. Nothing moves by itself; the caller passes in the time, which must not run
 * backwards, and sleeps until nextHandOver().
 */
#include "line_pacer.h"

#include <algorithm>
#include <utility>

namespace {

// A byte on an 8N1 line is ten bits: start, eight data bits, stop.
constexpr std::int64_t bitsPerByte = 10;

// 115200 baud gives 10 * 1'000'000'000 / 115200 = 86805 ns, rounded down. Zero marks an unpaced
// line, so cross() must not divide by it.
Clock::duration byteTimeAt(int baud) {
    if (baud <= 0)
        return Clock::duration::zero();
    return std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(bitsPerByte * 1'000'000'000 / baud));
}

} // namespace

LinePacer::LinePacer(int baud, int packetMs)
    : m_byteTime(byteTimeAt(baud)), m_packetTime(std::chrono::milliseconds(baud > 0 ? packetMs : 0)),
      m_packetOrigin(Clock::now()), m_nextPacketTime(m_packetOrigin + m_packetTime) {}

void LinePacer::send(std::string_view bytes, Clock::time_point now) {
    if (!paced()) {
        m_gathered.append(bytes);
        return;
    }
    // Clears bytes that have already arrived, so that a wire gone quiet counts as idle and the new
    // bytes are not timed from a past arrival.
    cross(now);
    // An idle wire starts at once; a busy one carries the new bytes right behind the others.
    if (m_onWire.empty())
        m_firstArrives = now + m_byteTime;
    m_onWire.append(bytes);
}

void LinePacer::cross(Clock::time_point now) {
    if (m_onWire.empty() || now < m_firstArrives)
        return;
    // The + 1 counts the byte that lands at m_firstArrives itself: 2.5 byte times later, three
    // bytes have arrived.
    const auto arrived =
        std::min<std::size_t>(m_onWire.size(), static_cast<std::size_t>((now - m_firstArrives) / m_byteTime) + 1);
    m_gathered.append(m_onWire, 0, arrived);
    m_onWire.erase(0, arrived);
    m_firstArrives += m_byteTime * static_cast<long>(arrived);
}

void LinePacer::cutFullPackets(std::vector<std::string> &handOvers) {
    std::size_t cut = 0;
    for (; m_gathered.size() - cut >= packetBytes; cut += packetBytes)
        handOvers.push_back(m_gathered.substr(cut, packetBytes));
    m_gathered.erase(0, cut);
}

std::vector<std::string> LinePacer::take(Clock::time_point now) {
    std::vector<std::string> handOvers;
    if (m_packetTime == Clock::duration::zero()) {
        if (paced())
            cross(now);
        if (!m_gathered.empty())
            handOvers.push_back(std::exchange(m_gathered, {}));
        return handOvers;
    }
    // Each expiry of the latency timer sends what had gathered by then, so bytes that arrived later wait for the next.
    while (m_nextPacketTime <= now) {
        // Crosses only up to the expiry, not to `now`, so a late call yields the same packets as a
        // punctual one.
        cross(m_nextPacketTime);
        cutFullPackets(handOvers);
        if (!m_gathered.empty())
            handOvers.push_back(std::exchange(m_gathered, {}));
        // With the wire empty, idle periods are skipped in one step; the extra tick puts the next
        // expiry strictly after `now`, which ends the loop.
        m_nextPacketTime =
            m_onWire.empty() ? packetTimeAtOrAfter(now + Clock::duration(1)) : m_nextPacketTime + m_packetTime;
    }
    cross(now);
    cutFullPackets(handOvers);
    return handOvers;
}

Clock::time_point LinePacer::packetTimeAtOrAfter(Clock::time_point t) const {
    if (t <= m_nextPacketTime)
        return m_nextPacketTime;
    // Rounds up to whole periods: with a 16 ms period, 20 ms after the origin gives 32 ms, and
    // exactly 32 ms stays 32 ms.
    const auto periods = (t - m_packetOrigin + m_packetTime - Clock::duration(1)) / m_packetTime;
    return m_packetOrigin + m_packetTime * periods;
}

std::optional<Clock::time_point> LinePacer::nextHandOver() const {
    if (!paced())
        return m_gathered.empty() ? std::nullopt : std::optional(Clock::time_point::min());
    if (m_packetTime == Clock::duration::zero())
        return m_onWire.empty() ? std::nullopt : std::optional(m_firstArrives);
    if (m_gathered.size() >= packetBytes)
        return Clock::time_point::min();
    std::optional<Clock::time_point> next;
    if (!m_gathered.empty())
        next = m_nextPacketTime;
    if (!m_onWire.empty()) {
        const std::size_t toFill = packetBytes - m_gathered.size();
        auto at = packetTimeAtOrAfter(m_firstArrives);
        // The packet may fill before the timer expires. With 60 bytes gathered, toFill is 2, and
        // the second byte lands one byte time after m_firstArrives.
        if (m_onWire.size() >= toFill)
            at = std::min(at, m_firstArrives + m_byteTime * static_cast<long>(toFill - 1));
        next = next ? std::min(*next, at) : at;
    }
    return next;
}

// m_firstArrives can stay stale, since send() sets it whenever the wire is empty.
void LinePacer::restart(Clock::time_point now) {
    m_onWire.clear();
    m_gathered.clear();
    m_packetOrigin = now;
    m_nextPacketTime = now + m_packetTime;
}
