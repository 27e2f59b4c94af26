#include "TSysCalls.h"

#include "SysUtils.h"
#include "WinText.h"

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cerrno>

// The seam's calls over the wide Win32 file calls. Descriptors are the C library's, each
// owning the Win32 handle behind it, so the shared code keeps one small integer type.

namespace {

constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr size_t LargestTransfer = 1u << 30;
constexpr TFileMode OwnerWrite = 0200;
constexpr TFileMode FileModeWritable = 0666;
constexpr TFileMode FileModeReadOnly = 0444;
constexpr TFileMode FolderMode = 0777;

HANDLE HandleOf(int fd)
{
    return reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
}

} // namespace

int TSysCalls::Open(const char* path, int flags, TFileMode mode)
{
    const std::wstring name = LongPath(path);
    DWORD access = GENERIC_READ;
    DWORD share = ShareAll;
    DWORD disposition = OPEN_EXISTING;
    DWORD attributes = FILE_ATTRIBUTE_NORMAL;
    if (flags & CreateNew) {
        // A new name only: CREATE_NEW fails on anything there, a link to nothing included.
        access = GENERIC_WRITE;
        share = FILE_SHARE_READ | FILE_SHARE_DELETE;
        disposition = CREATE_NEW;
        if (!(mode & OwnerWrite))
            attributes = FILE_ATTRIBUTE_READONLY;
    } else if (flags & Folder) {
        attributes = FILE_FLAG_BACKUP_SEMANTICS;
    }
    if (name.empty()) {
        errno = ENOENT;
        return -1;
    }
    const HANDLE handle =
        ::CreateFileW(name.c_str(), access, share, nullptr, disposition, attributes, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return FailWithLastError();
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle),
                                     _O_BINARY | (flags & CreateNew ? 0 : _O_RDONLY));
    if (fd < 0) {
        ::CloseHandle(handle);
        errno = EMFILE;
    }
    return fd;
}

std::ptrdiff_t TSysCalls::Read(int fd, void* buffer, size_t count)
{
    DWORD done = 0;
    if (!::ReadFile(HandleOf(fd), buffer, static_cast<DWORD>(std::min(count, LargestTransfer)), &done,
                    nullptr))
        return ::GetLastError() == ERROR_BROKEN_PIPE ? 0 : FailWithLastError();
    return static_cast<std::ptrdiff_t>(done);
}

std::ptrdiff_t TSysCalls::Write(int fd, const void* buffer, size_t count)
{
    DWORD done = 0;
    if (!::WriteFile(HandleOf(fd), buffer, static_cast<DWORD>(std::min(count, LargestTransfer)), &done,
                     nullptr))
        return FailWithLastError();
    return static_cast<std::ptrdiff_t>(done);
}

int TSysCalls::Fsync(int fd)
{
    return ::FlushFileBuffers(HandleOf(fd)) ? 0 : FailWithLastError();
}

int TSysCalls::Close(int fd)
{
    return ::_close(fd);
}

int TSysCalls::Rename(const char* from, const char* to)
{
    // Write-through: the call returns once the rename itself is on the disk.
    return ::MoveFileExW(LongPath(from).c_str(), LongPath(to).c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
               ? 0
               : FailWithLastError();
}

int TSysCalls::RenameNoReplace(const char* from, const char* to)
{
    if (::MoveFileExW(LongPath(from).c_str(), LongPath(to).c_str(), MOVEFILE_WRITE_THROUGH))
        return 0;
    const int result = FailWithLastError();
    // A folder in the way may be reported as a denied access; whatever is there, it is taken.
    if (NameTaken(to))
        errno = EEXIST;
    return result;
}

int TSysCalls::Unlink(const char* path)
{
    return ::DeleteFileW(LongPath(path).c_str()) ? 0 : FailWithLastError();
}

int TSysCalls::Fstat(int fd, TFileStatus& status)
{
    const HANDLE handle = HandleOf(fd);
    if (handle == INVALID_HANDLE_VALUE) {
        errno = EBADF;
        return -1;
    }
    status = {};
    if (::GetFileType(handle) != FILE_TYPE_DISK)
        return 0; // a console, a pipe, a device: TFileKind::Other
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle, &info))
        return FailWithLastError();
    const bool folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    const bool readOnly = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    status.Kind = folder ? TFileKind::Folder : TFileKind::Regular;
    status.Mode = folder ? FolderMode : readOnly ? FileModeReadOnly : FileModeWritable;
    status.Size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    status.Device = info.dwVolumeSerialNumber;
    status.Node = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    // In the system's ticks of 100 ns since 1601.
    constexpr int64_t NsPerTick = 100;
    status.ModifiedNs =
        static_cast<int64_t>((static_cast<uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                             info.ftLastWriteTime.dwLowDateTime) *
        NsPerTick;
    return 0;
}

int TSysCalls::Fchmod(int fd, TFileMode mode)
{
    // Of a mode, Windows keeps whether the owner may write: the read-only attribute.
    FILE_BASIC_INFO info{};
    const HANDLE handle = HandleOf(fd);
    if (!::GetFileInformationByHandleEx(handle, FileBasicInfo, &info, sizeof info))
        return FailWithLastError();
    const DWORD attributes = (mode & OwnerWrite) ? info.FileAttributes & ~DWORD{FILE_ATTRIBUTE_READONLY}
                                                 : info.FileAttributes | FILE_ATTRIBUTE_READONLY;
    if (attributes == info.FileAttributes)
        return 0;
    info.FileAttributes = attributes;
    return ::SetFileInformationByHandle(handle, FileBasicInfo, &info, sizeof info) ? 0 : FailWithLastError();
}

int TSysCalls::Fchown(int, TUserId, TUserId)
{
    // A new file takes the folder's inherited access list; there are no owner numbers to keep.
    return 0;
}

int TSysCalls::Flock(int fd)
{
    OVERLAPPED from{};
    if (::LockFileEx(HandleOf(fd), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &from))
        return 0;
    const DWORD error = ::GetLastError();
    errno = error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING ? EWOULDBLOCK : ErrnoOf(error);
    return -1;
}
