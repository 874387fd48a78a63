#include "device_link.h"
#include "frame_source.h"
#include "line_pacer.h"
#include "pacer.h"
#include "sim_options.h"
#include "stable_link.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <sys/select.h>
#include <system_error>
#include <vector>

using namespace std::chrono_literals;

namespace {

// What the device holds of frames its line has not carried yet; a frame that does not fit is skipped.
constexpr std::size_t deviceBufferBytes = 256;

volatile std::sig_atomic_t g_stopRequested = 0;
// The signal mask to wait with. Outside a wait SIGINT and SIGTERM stay blocked, so a stop request cannot slip in
// between checking the flag and going to sleep; pselect() unblocks them only while it sleeps.
sigset_t g_waitMask;

void onStopSignal(int) {
    g_stopRequested = 1;
}

void setUpSignals() {
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // A FIFO given as --device whose reader leaves must end in a write error, not kill the simulator.
    std::signal(SIGPIPE, SIG_IGN);
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigprocmask(SIG_BLOCK, &stopSignals, &g_waitMask);
}

// Passes on what the wire has delivered by now.
void handOver(LinePacer &line, DeviceLink &link) {
    if (!link.isOpen())
        return;
    for (const std::string &piece : line.take(Clock::now()))
        link.send(piece);
}

// Sleeps until `deadline`, meanwhile handing over the bytes as the wire delivers them and writing out the link's
// backlog as the line takes it; false when asked to stop.
bool waitUntil(Clock::time_point deadline, LinePacer &line, DeviceLink &link) {
    for (;;) {
        if (g_stopRequested)
            return false;
        handOver(line, link);
        const auto now = Clock::now();
        if (now >= deadline)
            return true;
        const auto wake = std::min(deadline, line.nextHandOver().value_or(deadline));
        const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(std::max(wake, now) - now);
        const timespec timeout{static_cast<time_t>(left.count() / 1'000'000'000),
                               static_cast<long>(left.count() % 1'000'000'000)};
        fd_set writable;
        FD_ZERO(&writable);
        const bool watchLink = link.isOpen() && link.backlogged();
        if (watchLink)
            FD_SET(link.fd(), &writable);
        if (pselect(watchLink ? link.fd() + 1 : 0, nullptr, &writable, nullptr, &timeout, &g_waitMask) > 0)
            link.flush();
    }
}

class Simulator {
public:
    explicit Simulator(const SimOptions &options);
    int run();

private:
    bool ended() const { return m_end && Clock::now() >= *m_end; }
    Clock::time_point cappedByEnd(Clock::time_point t) const { return m_end ? std::min(t, *m_end) : t; }
    bool waitUntil(Clock::time_point deadline) {
        return ::waitUntil(cappedByEnd(deadline), m_line, m_link) && !ended();
    }
    bool settled() const { return m_line.pending() == 0 && m_link.settled(); }

    void plugIn();
    bool waitForReader();
    bool transmit(const std::vector<std::string> &frames);
    void logFrames(const std::vector<std::string> &frames);
    bool unplug();
    void letReaderCatchUp();

    const SimOptions &m_options;
    std::optional<Clock::time_point> m_end;
    DeviceLink m_link;
    LinePacer m_line;
    StableLink m_stableLink;
    FrameSource m_source;
    Pacer m_pacer;
    std::unique_ptr<std::FILE, int (*)(std::FILE *)> m_log{nullptr, &std::fclose};
    std::int64_t m_measured = 0;
    std::int64_t m_sent = 0;
    std::int64_t m_dropped = 0;
};

Simulator::Simulator(const SimOptions &options)
    : m_options(options), m_link(options.device), m_line(options.baud, options.packetMs),
      m_stableLink(options.linkPath), m_source(options.pattern, options.rate, Clock::now()),
      m_pacer(options.rate, Clock::now()) {
    if (options.duration) {
        m_end = Clock::now() +
                std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(*options.duration));
    }
    if (!options.logPath.empty()) {
        m_log.reset(std::fopen(options.logPath.c_str(), "w"));
        if (!m_log)
            throw std::system_error(errno, std::generic_category(), "cannot write the log " + options.logPath);
    }
}

int Simulator::run() {
    plugIn();
    std::vector<std::string> held;
    while (!m_options.count || m_measured < *m_options.count) {
        if (!m_link.readerPresent()) {
            if (!waitForReader())
                break;
            const auto connected = Clock::now();
            m_pacer.restart(connected);
            m_line.restart(connected);
        }
        const auto at = m_pacer.next();
        if (!waitUntil(at))
            break;
        if (m_options.restartEvery > 0 && m_measured > 0 && m_measured % m_options.restartEvery == 0)
            m_source.restartClock(at);
        held.push_back(m_source.frame(m_measured, at));
        ++m_measured;
        m_pacer.advance();

        const bool last = m_options.count && m_measured == *m_options.count;
        const bool pauseDue = m_options.pauseEvery > 0 && m_measured % m_options.pauseEvery == 0;
        const bool unplugDue = m_measured == m_options.unplugAfter;
        if (std::ssize(held) == m_options.burst || last || pauseDue || unplugDue) {
            if (!transmit(held))
                break;
            held.clear();
        }
        if (pauseDue)
            m_pacer.delay(std::chrono::milliseconds(m_options.pauseMs));
        if (unplugDue && !unplug())
            break;
    }
    if (!g_stopRequested && m_link.isOpen()) {
        // A duration may end in the middle of a burst; the device still gives out what it measured.
        if (!held.empty() && m_link.readerPresent())
            transmit(held);
        letReaderCatchUp();
    }
    m_link.close();
    m_stableLink.remove();
    std::fprintf(stderr, "distance-sim: %lld frames sent, %lld dropped\n", static_cast<long long>(m_sent),
                 static_cast<long long>(m_dropped));
    return 0;
}

void Simulator::plugIn() {
    m_link.open();
    m_stableLink.pointTo(m_link.path());
    std::printf("%s\n", m_link.path().c_str());
    std::fflush(stdout);
}

bool Simulator::waitForReader() {
    m_line.restart(Clock::now());
    m_link.discardUnread();
    std::fprintf(stderr, "distance-sim: waiting for a reader to open %s\n", m_link.path().c_str());
    while (!m_link.readerPresent()) {
        if (!waitUntil(Clock::now() + 20ms))
            return false;
    }
    return true;
}

bool Simulator::transmit(const std::vector<std::string> &frames) {
    std::string bytes;
    for (const auto &frame : frames) {
        bytes += frame;
        if (m_options.garbage)
            bytes += m_source.garbage();
    }
    // A frame goes out whole or not at all: starting one behind a backlog would cut it wherever the buffer ends, and
    // a device whose line cannot carry its frames fills its transmit buffer and skips what does not fit.
    if (m_link.backlogged() || m_line.pending() > deviceBufferBytes) {
        m_dropped += std::ssize(frames);
        return true;
    }
    if (m_options.split) {
        const std::size_t cut = m_source.cutInside(frames.front().size());
        m_line.send(std::string_view(bytes).substr(0, cut), Clock::now());
        // Not capped by --duration: a frame that was begun is finished.
        if (!::waitUntil(Clock::now() + m_pacer.interval() / 2, m_line, m_link))
            return false;
        m_line.send(std::string_view(bytes).substr(cut), Clock::now());
    } else {
        m_line.send(bytes, Clock::now());
    }
    handOver(m_line, m_link);
    m_sent += std::ssize(frames);
    logFrames(frames);
    return true;
}

void Simulator::logFrames(const std::vector<std::string> &frames) {
    if (!m_log)
        return;
    for (const auto &frame : frames) {
        if (std::fprintf(m_log.get(), "%s\n", frame.c_str()) < 0)
            throw std::system_error(errno, std::generic_category(), "cannot write the log " + m_options.logPath);
    }
    // Flushed per transmission so that a tester can follow the log while the simulator runs.
    if (std::fflush(m_log.get()) != 0)
        throw std::system_error(errno, std::generic_category(), "cannot write the log " + m_options.logPath);
}

bool Simulator::unplug() {
    letReaderCatchUp();
    m_line.restart(Clock::now());
    m_link.close();
    m_stableLink.remove();
    if (!waitUntil(Clock::now() + std::chrono::milliseconds(m_options.unplugMs)))
        return false;
    plugIn();
    m_pacer.restart(Clock::now());
    return true;
}

// Closing a pseudo-terminal's master throws away whatever its reader has not read yet, so the frames sent just before
// an unplug or the end of a run would be lost to a reader that polls, and the log would list frames nobody could read.
void Simulator::letReaderCatchUp() {
    const auto limit = Clock::now() + 1s + m_line.drainTime();
    while (!settled() && m_link.readerPresent()) {
        const auto now = Clock::now();
        if (now >= limit || !::waitUntil(std::min(limit, now + 10ms), m_line, m_link))
            return;
    }
}

} // namespace

int main(int argc, char **argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    const ParsedCommandLine parsed = parseCommandLine(args);
    switch (parsed.action) {
    case ParsedCommandLine::Action::Help:
        std::fputs(helpText().c_str(), stdout);
        return 0;
    case ParsedCommandLine::Action::Error:
        std::fprintf(stderr, "distance-sim: %s\nTry 'distance-sim --help' for more information.\n",
                     parsed.error.c_str());
        return 2;
    case ParsedCommandLine::Action::Run:
        break;
    }
    setUpSignals();
    try {
        return Simulator(parsed.options).run();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "distance-sim: %s\n", e.what());
        return 1;
    }
}
