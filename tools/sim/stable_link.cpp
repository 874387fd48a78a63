/*
 * Keeps one symbolic link current: pointTo builds a new link under a temporary name and renames it
 * over m_path, and remove deletes it only after a successful pointTo and while a link is still
 * there.
 */
#include "stable_link.h"

#include <cerrno>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

bool isSymlink(const std::string &path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

// lstat does not follow links, so a dangling link counts as existing.
bool exists(const std::string &path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

} // namespace

void StableLink::pointTo(const std::string &target) {
    if (m_path.empty())
        return;
    if (exists(m_path) && !isSymlink(m_path))
        throw std::system_error(EEXIST, std::generic_category(), "will not replace " + m_path + " with a link");
    // Stays in the directory of m_path, because rename cannot cross file systems.
    const std::string fresh = m_path + ".new." + std::to_string(::getpid());
    ::unlink(fresh.c_str());
    if (::symlink(target.c_str(), fresh.c_str()) != 0)
        throw std::system_error(errno, std::generic_category(), "cannot make the link " + m_path);
    if (::rename(fresh.c_str(), m_path.c_str()) != 0) {
        // Saved first, since unlink may overwrite errno.
        const int error = errno;
        ::unlink(fresh.c_str());
        throw std::system_error(error, std::generic_category(), "cannot make the link " + m_path);
    }
    m_made = true;
}

void StableLink::remove() {
    if (m_made && isSymlink(m_path))
        ::unlink(m_path.c_str());
    m_made = false;
}
