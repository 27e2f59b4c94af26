#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

/// Permission bits in the POSIX form (0600, 0644). Windows keeps only whether the owner may
/// write: there a mode without 0200 is a read-only file.
using TFileMode = uint32_t;
/// A user or group number; Windows has none and reports 0.
using TUserId = uint32_t;

/// What an open descriptor refers to.
enum class TFileKind { Regular, Folder, Other };

/// What Fstat tells of an open file.
struct TFileStatus {
    TFileKind Kind = TFileKind::Other;
    TFileMode Mode = 0;
    uint64_t Size = 0;
    TUserId Owner = 0;
    TUserId Group = 0;
    // Together they name the file whatever path it was opened by (device and inode, or the
    // volume's serial number and the file index).
    uint64_t Device = 0;
    uint64_t Node = 0;
    /// The time of the last change of content, in nanoseconds from the system's own epoch.
    int64_t ModifiedNs = 0;
};

// The one seam for the file system calls of the platform layer. Production code uses the
// real calls; tests install a subclass that fails chosen calls (a short write, a failing
// fsync or rename) without root or a special file system. Descriptors are small integers on
// both systems; a failing call returns -1 and leaves the reason in errno (EEXIST, EACCES,
// ENOSPC, EWOULDBLOCK, ...), as the POSIX calls of the same names do.
class TSysCalls {
public:
    /// Flags of Open, one of them at a time.
    static constexpr int ReadOnly = 1;  // an existing file, for reading; never waits for a writer
    static constexpr int CreateNew = 2; // a new file for writing only, never through a link
    static constexpr int Folder = 4;    // an existing folder, to flush or to lock

    virtual ~TSysCalls() = default;

    virtual int Open(const char* path, int flags, TFileMode mode);
    virtual std::ptrdiff_t Read(int fd, void* buffer, size_t count);
    virtual std::ptrdiff_t Write(int fd, const void* buffer, size_t count);
    virtual int Fsync(int fd);
    virtual int Close(int fd);
    /// Renames `from` over whatever file is at `to`.
    virtual int Rename(const char* from, const char* to);
    /// Rename() that fails with EEXIST where anything (a file, a link, a folder) is at `to`.
    virtual int RenameNoReplace(const char* from, const char* to);
    virtual int Unlink(const char* path);
    virtual int Fstat(int fd, TFileStatus& status);
    virtual int Fchmod(int fd, TFileMode mode);
    virtual int Fchown(int fd, TUserId owner, TUserId group);
    /// Takes an exclusive lock on the open file or folder without waiting (EWOULDBLOCK when
    /// another holds it); the lock goes with the descriptor.
    virtual int Flock(int fd);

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
