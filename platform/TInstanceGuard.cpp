/*
 * Takes an exclusive flock on a per-name file in a directory private to the user and ties it to
 * the object's life. LockDirectory picks the place, LockFile adds the name, and an empty string
 * from either makes the constructor give up before it opens anything.
 */
#include "TInstanceGuard.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr mode_t PrivateDirMode = 0700;
constexpr mode_t LockFileMode = 0600;

// A directory that is no link, belongs to this user and lets nobody else in.
bool IsPrivateDirectory(const std::string& path)
{
    // lstat looks at the path itself, so a symbolic link fails S_ISDIR. Mode 0700 passes; 0750
    // fails, as 0750 & 077 leaves 050.
    struct stat st {};
    return !path.empty() && path.front() == '/' && ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

} // namespace

std::string TInstanceGuard::LockDirectory()
{
    if (const char* runtime = ::getenv("XDG_RUNTIME_DIR"); runtime && IsPrivateDirectory(runtime))
        return runtime;
    const std::string fallback = "/tmp/pagememo-" + std::to_string(::getuid());
    // EEXIST is the normal case after an earlier run; the check below then decides whether that
    // directory will do.
    if (::mkdir(fallback.c_str(), PrivateDirMode) != 0 && errno != EEXIST)
        return {};
    return IsPrivateDirectory(fallback) ? fallback : std::string();
}

std::string TInstanceGuard::LockFile(const std::string& name)
{
    const std::string dir = LockDirectory();
    return dir.empty() ? std::string() : dir + "/pagememo-" + name + ".lock";
}

TInstanceGuard::TInstanceGuard(const std::string& name)
{
    const std::string file = LockFile(name);
    if (file.empty())
        return;
    // O_CLOEXEC keeps programs started from here from inheriting the descriptor, which would hold
    // the lock after this process ends.
    m_fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, LockFileMode);
    if (m_fd < 0)
        return;
    struct stat st {};
    if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()) {
        ::close(m_fd);
        m_fd = -1;
        return;
    }
    while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        m_heldElsewhere = errno == EWOULDBLOCK;
        if (!m_heldElsewhere) {
            ::close(m_fd);
            m_fd = -1;
        }
        return;
    }
}

TInstanceGuard::~TInstanceGuard() noexcept
{
    if (m_fd >= 0)
        ::close(m_fd);
}
