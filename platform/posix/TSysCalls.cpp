#include "TSysCalls.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

// The system's flags for each of the seam's kinds of open.
int OpenFlags(int flags)
{
    if (flags & TSysCalls::CreateNew)
        return O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW;
    if (flags & TSysCalls::Folder)
        return O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    // A FIFO would block the open; the reader puts a regular file back in the plain mode.
    return O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
}

TFileKind KindOf(mode_t mode)
{
    return S_ISREG(mode) ? TFileKind::Regular : S_ISDIR(mode) ? TFileKind::Folder : TFileKind::Other;
}

} // namespace

int TSysCalls::Open(const char* path, int flags, TFileMode mode)
{
    return ::open(path, OpenFlags(flags), static_cast<mode_t>(mode));
}

int TSysCalls::Fstat(int fd, TFileStatus& status)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return -1;
    constexpr int64_t NsPerSecond = 1000000000;
    status = {KindOf(st.st_mode),
              st.st_mode & 07777u,
              st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0,
              st.st_uid,
              st.st_gid,
              st.st_dev,
              st.st_ino,
              static_cast<int64_t>(st.st_mtim.tv_sec) * NsPerSecond + st.st_mtim.tv_nsec};
    return 0;
}

// clang-format off
std::ptrdiff_t TSysCalls::Read(int fd, void* buffer, size_t count) { return ::read(fd, buffer, count); }
std::ptrdiff_t TSysCalls::Write(int fd, const void* buffer, size_t count) { return ::write(fd, buffer, count); }
int TSysCalls::Fsync(int fd) { return ::fsync(fd); }
int TSysCalls::Close(int fd) { return ::close(fd); }
int TSysCalls::Rename(const char* from, const char* to) { return ::rename(from, to); }
int TSysCalls::Unlink(const char* path) { return ::unlink(path); }
int TSysCalls::Fchmod(int fd, TFileMode mode) { return ::fchmod(fd, mode); }
int TSysCalls::Fchown(int fd, TUserId owner, TUserId group) { return ::fchown(fd, owner, group); }
int TSysCalls::Flock(int fd) { return ::flock(fd, LOCK_EX | LOCK_NB); }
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
