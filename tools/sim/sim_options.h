#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class Pattern { Steady, Ramp, Sine };

struct SimOptions {
    std::string device; // empty: create a pseudo-terminal
    int rate = 10;      // frames per second
    Pattern pattern = Pattern::Sine;
    std::optional<std::int64_t> count;
    std::optional<double> duration; // seconds
    std::string logPath;
    std::string linkPath; // empty: no link to the line
    bool split = false;
    bool garbage = false;
    std::int64_t restartEvery = 0; // 0: the device clock never restarts
    int burst = 1;
    std::int64_t pauseEvery = 0; // 0: no pauses
    int pauseMs = 1000;
    std::int64_t unplugAfter = 0; // 0: never unplugged
    int unplugMs = 2000;
    int baud = 115200; // 0: every transmission is written at once, whole
    int packetMs = 0;  // 0: bytes are handed over as they arrive, not in USB packets
};

struct ParsedCommandLine {
    enum class Action { Run, Help, Error };
    Action action = Action::Run;
    SimOptions options;
    std::string error; // for Action::Error, one line without the program name
};

ParsedCommandLine parseCommandLine(const std::vector<std::string_view> &args);

std::string helpText();
