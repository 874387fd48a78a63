#pragma once

// The exit codes of distance-capture, as a script or a service manager reads them (the BSD sysexits values).
namespace CaptureExit {
inline constexpr int done = 0;
inline constexpr int badCommandLine = 64;
inline constexpr int portNotFound = 66;
inline constexpr int portNotOpenable = 69;
inline constexpr int outputNotCreatable = 73;
inline constexpr int writeFailed = 74;
} // namespace CaptureExit
