/*
 * Turns the command-line arguments into a SimOptions, a request for help or a one-line error, and
 * holds the help text. Two tables map option names to setters, one for options that take a value
 * and one for plain flags; parseCommandLine looks each argument up there, and the setters convert
 * and check the text through the parse helpers. Bad input is thrown as UsageError from whatever
 * depth finds it and caught in parseCommandLine, so the caller gets a result instead of that
 * exception. Rules that span several options are checked after the loop, once everything has been
 * read.
 */
#include "sim_options.h"

#include <charconv>
#include <functional>
#include <map>

namespace {

// Holds the finished message for the user, later copied into ParsedCommandLine::error. It does not
// derive from std::exception, so a handler for that type would not catch it.
struct UsageError {
    std::string message;
};

// Accepts the text only if all of it is one decimal number within min to max, both included. With
// 1 to 2000, "100" gives 100, while "", "+5", " 5", "100x", "0" and "2001" throw.
std::int64_t parseInteger(std::string_view option, std::string_view text, std::int64_t min, std::int64_t max) {
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars reports success even when it stops early, so the end test is what rejects
    // "12abc". A number too large for 64 bits sets ec and leaves value at 0, which would pass the
    // range of --unplug-ms if ec were not tested.
    if (ec != std::errc() || end != text.data() + text.size() || value < min || value > max) {
        throw UsageError{std::string(option) + " wants a whole number from " + std::to_string(min) + " to " +
                         std::to_string(max) + ", not '" + std::string(text) + "'"};
    }
    return value;
}

int parseSmallInteger(std::string_view option, std::string_view text, int min, int max) {
    // The cast loses nothing, because parseInteger has already kept the value between two int
    // bounds.
    return static_cast<int>(parseInteger(option, text, min, max));
}

// Takes decimal and exponent notation: "2.5" and "1e3" pass, while "0", "-1", "5s" and "inf"
// throw.
double parseSeconds(std::string_view option, std::string_view text) {
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Written so that NaN fails too; the upper bound keeps the deadline arithmetic far from overflow.
    if (ec != std::errc() || end != text.data() + text.size() || !(value > 0 && value <= 1e7))
        throw UsageError{std::string(option) + " wants a number of seconds above 0, not '" + std::string(text) + "'"};
    return value;
}

// The match is exact and case-sensitive, so "Sine" or an empty value throws.
Pattern parsePattern(std::string_view text) {
    if (text == "steady")
        return Pattern::Steady;
    if (text == "ramp")
        return Pattern::Ramp;
    if (text == "sine")
        return Pattern::Sine;
    throw UsageError{"--pattern wants steady, ramp or sine, not '" + std::string(text) + "'"};
}

using ValueSetter = std::function<void(SimOptions &, std::string_view option, std::string_view value)>;
using FlagSetter = std::function<void(SimOptions &)>;

// 2^40, or 1,099,511,627,776: the shared upper bound of the options that count frames. The shift
// has to start from a 64-bit one, since shifting a 32-bit int by 40 is undefined.
constexpr std::int64_t maxFrames = std::int64_t{1} << 40;
// One hour in milliseconds, the longest pause or unplug accepted.
constexpr int maxMs = 3'600'000;
// A minimum above 0 also keeps --baud from storing 0, the value that --whole-frames uses to mean
// no line at all.
constexpr int minBaud = 300;
constexpr int maxBaud = 4'000'000;

// The table is built on the first call and reused. Its keys view string literals, so they stay
// valid for the whole run. A setter gets the option name so that its message can quote it, and it
// simply assigns, so a repeated option keeps the last value. A new option needs an entry here and
// a description in helpText.
const std::map<std::string_view, ValueSetter> &valueOptions() {
    static const std::map<std::string_view, ValueSetter> options = {
        {"--device",
         [](SimOptions &o, std::string_view n, std::string_view v) {
             // Without this test "--device=" would store an empty string, which SimOptions reads
             // as a request for a pseudo-terminal.
             if (v.empty())
                 throw UsageError{std::string(n) + " needs a path"};
             // Copies the characters into the std::string, so the options do not depend on the
             // argument views staying alive.
             o.device = v;
         }},
        {"--rate",
         [](SimOptions &o, std::string_view n, std::string_view v) { o.rate = parseSmallInteger(n, v, 1, 2000); }},
        {"--pattern", [](SimOptions &o, std::string_view, std::string_view v) { o.pattern = parsePattern(v); }},
        {"--count",
         [](SimOptions &o, std::string_view n, std::string_view v) { o.count = parseInteger(n, v, 1, maxFrames); }},
        {"--duration", [](SimOptions &o, std::string_view n, std::string_view v) { o.duration = parseSeconds(n, v); }},
        {"--log", [](SimOptions &o, std::string_view, std::string_view v) { o.logPath = v; }},
        {"--link",
         [](SimOptions &o, std::string_view n, std::string_view v) {
             // An empty linkPath means no link, so "--link=" would otherwise be ignored without a
             // word.
             if (v.empty())
                 throw UsageError{std::string(n) + " needs a path"};
             o.linkPath = v;
         }},
        {"--restart-every", [](SimOptions &o, std::string_view n,
                               std::string_view v) { o.restartEvery = parseInteger(n, v, 1, maxFrames); }},
        {"--burst",
         [](SimOptions &o, std::string_view n, std::string_view v) { o.burst = parseSmallInteger(n, v, 1, 10000); }},
        {"--pause-every", [](SimOptions &o, std::string_view n,
                             std::string_view v) { o.pauseEvery = parseInteger(n, v, 1, maxFrames); }},
        {"--pause-ms",
         [](SimOptions &o, std::string_view n, std::string_view v) { o.pauseMs = parseSmallInteger(n, v, 1, maxMs); }},
        {"--unplug-after", [](SimOptions &o, std::string_view n,
                              std::string_view v) { o.unplugAfter = parseInteger(n, v, 1, maxFrames); }},
        {"--unplug-ms",
         [](SimOptions &o, std::string_view n, std::string_view v) { o.unplugMs = parseSmallInteger(n, v, 0, maxMs); }},
        {"--baud", [](SimOptions &o, std::string_view n,
                      std::string_view v) { o.baud = parseSmallInteger(n, v, minBaud, maxBaud); }},
        {"--packet-ms",
         [](SimOptions &o, std::string_view n, std::string_view v) { o.packetMs = parseSmallInteger(n, v, 1, 1000); }},
    };
    return options;
}

// Same scheme as valueOptions, for options that stand alone. A name belongs in one table only:
// flags are looked up first and would hide a value option of the same name.
const std::map<std::string_view, FlagSetter> &flagOptions() {
    static const std::map<std::string_view, FlagSetter> options = {
        {"--split", [](SimOptions &o) { o.split = true; }},
        {"--garbage", [](SimOptions &o) { o.garbage = true; }},
        {"--whole-frames",
         [](SimOptions &o) {
             // Zero in both fields turns off the line and its packets. This replaces the default
             // of 115200, and a --baud or --packet-ms on the same command line is refused after
             // the loop, whichever came first.
             o.baud = 0;
             o.packetMs = 0;
         }},
    };
    return options;
}

} // namespace

// Expects the arguments without the program name, since args[0] is treated as an option. An empty
// list gives Action::Run with the defaults. After an error the options may be partly filled, so
// check action before using them. Exceptions other than UsageError, such as std::bad_alloc, pass
// through.
ParsedCommandLine parseCommandLine(const std::vector<std::string_view> &args) {
    ParsedCommandLine result;
    // These record that an option appeared, which its value cannot show: "--pause-ms 1000" leaves
    // pauseMs equal to its default.
    bool pauseMsGiven = false;
    bool unplugMsGiven = false;
    bool lineGiven = false;
    bool wholeFramesGiven = false;
    try {
        for (std::size_t i = 0; i < args.size(); ++i) {
            std::string_view name = args[i];
            std::optional<std::string_view> inlineValue;
            // Splits at the first "=", so "--log=a=b" gives the name "--log" and the value "a=b".
            // Arguments without the leading "--" are left whole.
            if (const auto eq = name.find('='); name.starts_with("--") && eq != std::string_view::npos) {
                inlineValue = name.substr(eq + 1);
                name = name.substr(0, eq);
            }
            // Returns at once, so later arguments and the cross-option checks are skipped. An
            // earlier mistake still wins: "--rate 0 --help" reports the rate.
            if (name == "--help" || name == "-h") {
                result.action = ParsedCommandLine::Action::Help;
                return result;
            }
            if (const auto flag = flagOptions().find(name); flag != flagOptions().end()) {
                // Tests whether a value was attached, not whether it has text, so "--split=" is
                // refused too.
                if (inlineValue)
                    throw UsageError{std::string(name) + " takes no value"};
                flag->second(result.options);
                wholeFramesGiven = wholeFramesGiven || name == "--whole-frames";
                continue;
            }
            const auto setter = valueOptions().find(name);
            // Stray words without dashes end here as well. The message quotes the argument as
            // typed, including any "=value" part.
            if (setter == valueOptions().end())
                throw UsageError{"unknown option '" + std::string(args[i]) + "'"};
            // Guards the args[++i] below from reading past the end when the option is the last
            // argument.
            if (!inlineValue && i + 1 == args.size())
                throw UsageError{std::string(name) + " needs a value"};
            // The next argument is taken as it stands, even if it looks like an option: "--log
            // --split" logs to a file named "--split". The increment makes the loop skip the
            // argument used as the value.
            const std::string_view value = inlineValue ? *inlineValue : args[++i];
            setter->second(result.options, name, value);
            lineGiven = lineGiven || name == "--baud" || name == "--packet-ms";
            pauseMsGiven = pauseMsGiven || name == "--pause-ms";
            unplugMsGiven = unplugMsGiven || name == "--unplug-ms";
        }
        // --pause-every accepts nothing below 1, so 0 here means it was not given. Testing after
        // the loop lets the two options come in either order; the unplug pair works the same way.
        if (pauseMsGiven && result.options.pauseEvery == 0)
            throw UsageError{"--pause-ms needs --pause-every"};
        if (unplugMsGiven && result.options.unplugAfter == 0)
            throw UsageError{"--unplug-ms needs --unplug-after"};
        if (lineGiven && wholeFramesGiven)
            throw UsageError{"--whole-frames writes without a line: it takes neither --baud nor --packet-ms"};
    } catch (const UsageError &e) {
        result.action = ParsedCommandLine::Action::Error;
        result.error = e.message;
    }
    return result;
}

// Returns the text with its final line break already in it. The ranges and defaults are written
// out by hand, so a change to the limits, the tables or the SimOptions defaults has to be repeated
// here.
std::string helpText() {
    return R"(Usage: distance-sim [options]

Plays the distance measuring device: streams device frames "YY<distance>T<device ms>E"
through a pseudo-terminal, or a serial device, so the logger can be tried without hardware.

The first line of standard output is the path to open (the "Port" field of the logger's
port settings). A later line is a new path, printed after a simulated unplug. Messages and
the closing summary go to standard error.

Output:
  --device PATH       write to PATH (a serial device, or an existing FIFO or file) instead of
                      creating a pseudo-terminal; a terminal is set to raw 115200 baud,
                      8N1, no flow control
  --rate N            frames per second, 1 to 2000 (default 10)
  --pattern P         distances: steady (always 250), ramp (10 up to 1000 every 10 s),
                      sine (500 +/- 300 over 10 s, with noise of +/- 20) (default sine)
  --log FILE          write every frame sent, one per line, in the order sent
  --link PATH         keep a symbolic link at PATH to the current line: made when the line
                      appears, removed on an unplug and made again when it comes back, as
                      udev keeps /dev/serial/by-id/... for a USB adapter; open PATH to follow
                      the line across unplugs

Line (a real serial line delivers bytes, not frames):
  --baud N            bytes cross the line at N/10 per second, each one arriving a byte time
                      after the one before, so a reader that polls finds frames cut wherever
                      the last byte fell; 300 to 4000000 (default 115200, about 87 us a byte)
  --packet-ms M       hand the bytes over the way a USB serial adapter does: in packets of
                      at most 62 bytes, a full one at once, the rest when its latency timer
                      expires every M ms (1 to 1000; default: each byte as it arrives)
  --whole-frames      no line: write every frame (or burst) at once, as one piece

Bounds (without them it runs until interrupted):
  --count N           stop after N frames (dropped ones included)
  --duration S        stop after S seconds (a decimal number)

Faults:
  --split             send each transmission in two parts, cut inside a frame; the second
                      part follows half a frame interval later
  --garbage           follow every frame with 1 to 8 random bytes (NUL, CR, LF and bytes
                      above 127 included); they never hold "Y", "T", "E" or a digit, so they
                      cannot forge or damage a frame
  --restart-every N   restart the device clock before frame N + 1, 2N + 1, ...: the device
                      time jumps back to 1000 ms
  --burst K           hold the frames and send them K at a time; their device times still
                      advance at the frame rate
  --pause-every N     after every N frames send nothing for a while (the device clock runs on)
  --pause-ms M        length of each pause in ms (default 1000)
  --unplug-after N    after N frames let the reader take them, close the device, wait,
                      then create it again (once)
  --unplug-ms M       how long the device stays unplugged, in ms (default 2000)
  --help              show this text and exit

Options take their value as the next argument or after "=" (--rate=100).

Device time: the milliseconds since the simulator started or since the last clock restart,
plus 1000, so that every frame passes the logger's test (device time above 110 ms, distance
above 5). The frame's distance follows its number: pattern and frame rate fix it.

Readers: with a pseudo-terminal, frames are made and sent only while some program has its
path open. Until one does, and whenever the last one closes it, the simulator waits: it
sends nothing, counts nothing and logs nothing, while the device clock runs on; bytes that
a departed reader left unread are discarded, so the next reader starts with whole frames.
If a reader does not keep up and the terminal's buffer fills, a frame that does not fit is
dropped whole (never cut), not logged, and counted in the closing summary. So is a frame the
line cannot carry: at a rate beyond what the baud rate takes, the device's 256-byte transmit
buffer fills and the frames that find it full are skipped. Before an unplug
and at the end of a bounded run the simulator gives the reader up to one second to take the
last bytes (and the line the time to carry what it still holds), since closing a
pseudo-terminal throws away what is still unread; after SIGINT
or SIGTERM it closes at once.
With --device nobody is waited for: frames that do not fit are dropped the same way.

Unplug: the path of a pseudo-terminal may change when it is created again; read the new
path from the next line of standard output, or open the --link path. With --device the
same path is opened again.

Exit status: 0 when done or ended by SIGINT or SIGTERM, 1 when the device or the log cannot
be opened or written, 2 for bad options.
)";
}
