#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <utility>

// The one seam for the file system calls of the platform layer. Production code uses the
// real calls; tests install a subclass that fails chosen calls (a short write, a failing
// fsync or rename) without root or a special file system. Return values and errno follow
// the POSIX calls of the same names.
class TSysCalls {
public:
    virtual ~TSysCalls() = default;

    virtual int Open(const char* path, int flags, mode_t mode);
    virtual ssize_t Read(int fd, void* buffer, size_t count);
    virtual ssize_t Write(int fd, const void* buffer, size_t count);
    virtual int Fsync(int fd);
    virtual int Close(int fd);
    virtual int Rename(const char* from, const char* to);
    /// rename() that fails with EEXIST where anything (a file, a link, a folder) is at `to`.
    virtual int RenameNoReplace(const char* from, const char* to);
    virtual int Unlink(const char* path);
    virtual int Fstat(int fd, struct stat* st);
    virtual int Fchmod(int fd, mode_t mode);
    virtual int Fchown(int fd, uid_t owner, gid_t group);
    virtual int Flock(int fd, int operation);

    /// The calls in force.
    static TSysCalls& Get();
    /// Installs `calls` (nullptr restores the real ones); returns the previous ones.
    static TSysCalls* Install(TSysCalls* calls);
};

// Closes a descriptor when it goes out of scope.
class TFileHandle {
public:
    explicit TFileHandle(int fd = -1) noexcept : m_fd(fd) {}
    ~TFileHandle() noexcept { Reset(); }
    TFileHandle(const TFileHandle&) = delete;
    TFileHandle& operator=(const TFileHandle&) = delete;
    TFileHandle(TFileHandle&& other) noexcept : m_fd(other.Release()) {}
    TFileHandle& operator=(TFileHandle&& other) noexcept
    {
        if (this != &other) {
            Reset();
            m_fd = other.Release();
        }
        return *this;
    }

    int Fd() const noexcept { return m_fd; }
    bool Valid() const noexcept { return m_fd >= 0; }
    /// Closes now and reports the close's own result (0 on success).
    int Close() noexcept;
    void Reset() noexcept { (void)Close(); }
    /// Gives the descriptor up without closing it.
    int Release() noexcept { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};
