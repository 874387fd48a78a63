#pragma once

#include <string>

// A symbolic link at a fixed path to wherever the line is at the moment, as udev keeps /dev/serial/by-id/... for a
// USB adapter: pointed at each new line, removed while there is none. A reader can then open one path across
// unplugs.
class StableLink {
public:
    // An empty path keeps no link.
    explicit StableLink(std::string path) : m_path(std::move(path)) {}
    ~StableLink() { remove(); }
    StableLink(const StableLink &) = delete;
    StableLink &operator=(const StableLink &) = delete;

    // Replaces the link in one step, so a reader never finds the path missing or half made. Throws std::system_error
    // when it cannot, and when something other than a symbolic link is in the way.
    void pointTo(const std::string &target);
    void remove();

private:
    std::string m_path;
    bool m_made = false;
};
