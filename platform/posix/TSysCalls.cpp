#include "TSysCalls.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

TSysCalls g_realCalls;
TSysCalls* g_calls = &g_realCalls;

} // namespace

// clang-format off
int TSysCalls::Open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
ssize_t TSysCalls::Read(int fd, void* buffer, size_t count) { return ::read(fd, buffer, count); }
ssize_t TSysCalls::Write(int fd, const void* buffer, size_t count) { return ::write(fd, buffer, count); }
int TSysCalls::Fsync(int fd) { return ::fsync(fd); }
int TSysCalls::Close(int fd) { return ::close(fd); }
int TSysCalls::Rename(const char* from, const char* to) { return ::rename(from, to); }
int TSysCalls::Unlink(const char* path) { return ::unlink(path); }
int TSysCalls::Fstat(int fd, struct stat* st) { return ::fstat(fd, st); }
int TSysCalls::Fchmod(int fd, mode_t mode) { return ::fchmod(fd, mode); }
int TSysCalls::Fchown(int fd, uid_t owner, gid_t group) { return ::fchown(fd, owner, group); }
int TSysCalls::Flock(int fd, int operation) { return ::flock(fd, operation); }
// clang-format on

int TSysCalls::RenameNoReplace(const char* from, const char* to)
{
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
    // A file system that does not know the flag: the look and the rename are two steps there.
    struct stat st {};
    if (::lstat(to, &st) == 0) {
        errno = EEXIST;
        return -1;
    }
    return ::rename(from, to);
}

TSysCalls& TSysCalls::Get()
{
    return *g_calls;
}

TSysCalls* TSysCalls::Install(TSysCalls* calls)
{
    TSysCalls* previous = g_calls;
    g_calls = calls ? calls : &g_realCalls;
    return previous;
}

int TFileHandle::Close() noexcept
{
    if (m_fd < 0)
        return 0;
    const int fd = m_fd;
    m_fd = -1;
    return TSysCalls::Get().Close(fd);
}
