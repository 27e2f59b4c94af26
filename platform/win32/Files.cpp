#include "Files.h"

#include "FileCalls.h"
#include "SysUtils.h"
#include "TSysCalls.h"
#include "TempFiles.h"
#include "WinText.h"

#include <winioctl.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <string_view>
#include <thread>

// The Windows side of the whole-file reads and durable replaces. The replace is MoveFileExW
// with MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH over a temporary file that was filled
// and flushed beside the target; Windows keeps no folder entry to flush besides.

namespace {

// A virus scanner or an indexer opens a file just written for a moment, and the rename is
// refused while it looks: a few short tries ride that out.
constexpr int RenameAttempts = 10;
constexpr auto RenamePause = std::chrono::milliseconds(50);
constexpr size_t FinalPathLimit = 32768;

DWORD Attributes(const std::string& path)
{
    const std::wstring wide = LongPath(path);
    return wide.empty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesW(wide.c_str());
}

bool IsRealFolder(DWORD attributes)
{
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
           !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

std::string WithDelimiter(const std::string& folder)
{
    return folder.empty() || folder.back() == '\\' || folder.back() == '/' ? folder : folder + "\\";
}

// The most links a name is followed through.
constexpr int MostLinks = 40;

constexpr std::wstring_view LongPrefix = L"\\\\?\\";
constexpr std::wstring_view LongUncPrefix = L"\\\\?\\UNC\\";
constexpr std::wstring_view NtPrefix = L"\\??\\";

// The reparse data of a symbolic link or a junction, as FSCTL_GET_REPARSE_POINT gives it (the
// layout of the system's REPARSE_DATA_BUFFER, which the SDK headers keep to the driver kit).
struct TReparseData {
    ULONG Tag;
    USHORT DataLength;
    USHORT Reserved;
    USHORT SubstituteNameOffset;
    USHORT SubstituteNameLength;
    USHORT PrintNameOffset;
    USHORT PrintNameLength;
};
constexpr ULONG SymlinkRelative = 1; // SYMLINK_FLAG_RELATIVE

// The path that the system gives for the open `handle`, in the plain form where it has one
// ("C:\...", "\\server\share\..."), else in the long form.
std::optional<std::string> FinalPathOf(HANDLE handle)
{
    std::wstring final(FinalPathLimit, L'\0');
    const DWORD length = ::GetFinalPathNameByHandleW(handle, final.data(), static_cast<DWORD>(final.size()),
                                                     FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0 || length >= final.size())
        return std::nullopt;
    final.resize(length);
    std::wstring plain;
    if (final.starts_with(LongUncPrefix))
        plain = L"\\\\" + final.substr(LongUncPrefix.size());
    else if (final.starts_with(LongPrefix))
        plain = final.substr(LongPrefix.size());
    // A long path keeps its prefix, without which the plain calls could not reach it.
    if (!plain.empty() && plain.size() < MAX_PATH)
        final = plain;
    return Utf8(final);
}

// The final path of what `path` leads to, links followed; nothing when nothing is there.
std::optional<std::string> FinalPath(const std::string& path)
{
    const std::wstring wide = LongPath(path.empty() ? "." : path);
    if (wide.empty())
        return std::nullopt;
    const HANDLE handle =
        ::CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return std::nullopt;
    std::optional<std::string> final = FinalPathOf(handle);
    ::CloseHandle(handle);
    return final;
}

// What the link at `path` holds: its target as written (relative to the link's folder or
// absolute); nothing when `path` is no link or cannot be read.
std::optional<std::string> LinkTarget(const std::string& path)
{
    const std::wstring wide = LongPath(path);
    if (wide.empty())
        return std::nullopt;
    const HANDLE handle =
        ::CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return std::nullopt;
    std::string buffer(MAXIMUM_REPARSE_DATA_BUFFER_SIZE, '\0');
    DWORD size = 0;
    const bool read = ::DeviceIoControl(handle, FSCTL_GET_REPARSE_POINT, nullptr, 0, buffer.data(),
                                        static_cast<DWORD>(buffer.size()), &size, nullptr);
    ::CloseHandle(handle);
    TReparseData head{};
    if (!read || size < sizeof head)
        return std::nullopt;
    std::memcpy(&head, buffer.data(), sizeof head);
    // A link's names follow its flags; a junction's follow the offsets at once.
    size_t names = sizeof head;
    bool relative = false;
    if (head.Tag == IO_REPARSE_TAG_SYMLINK) {
        ULONG flags = 0;
        if (size < sizeof head + sizeof flags)
            return std::nullopt;
        std::memcpy(&flags, buffer.data() + sizeof head, sizeof flags);
        relative = (flags & SymlinkRelative) != 0;
        names += sizeof flags;
    } else if (head.Tag != IO_REPARSE_TAG_MOUNT_POINT) {
        return std::nullopt;
    }
    const auto name = [&](USHORT offset, USHORT length) -> std::optional<std::wstring> {
        if (names + offset + length > size || length % sizeof(wchar_t) != 0)
            return std::nullopt;
        std::wstring text(length / sizeof(wchar_t), L'\0');
        std::memcpy(text.data(), buffer.data() + names + offset, length);
        return text;
    };
    std::optional<std::wstring> target = name(head.PrintNameOffset, head.PrintNameLength);
    if (!target || target->empty()) {
        target = name(head.SubstituteNameOffset, head.SubstituteNameLength);
        if (target && !relative && target->starts_with(NtPrefix))
            target = target->substr(NtPrefix.size());
    }
    if (!target || target->empty())
        return std::nullopt;
    return Utf8(*target);
}

// True when `path` opens as a regular file on a disk (no folder, no device such as NUL).
bool OpensAsRegular(const std::string& path)
{
    TFileHandle file(TSysCalls::Get().Open(path.c_str(), TSysCalls::ReadOnly, 0));
    TFileStatus st;
    return file.Valid() && TSysCalls::Get().Fstat(file.Fd(), st) == 0 && st.Kind == TFileKind::Regular;
}

bool Retryable(int error)
{
    return error == EACCES;
}

int RenameRetrying(const std::string& from, const std::string& to, bool replace)
{
    for (int attempt = 1;; ++attempt) {
        const int result = replace ? TSysCalls::Get().Rename(from.c_str(), to.c_str())
                                   : TSysCalls::Get().RenameNoReplace(from.c_str(), to.c_str());
        if (result == 0 || attempt == RenameAttempts || !Retryable(errno))
            return result;
        std::this_thread::sleep_for(RenamePause);
    }
}

// Calls `onEntry` with the name and attributes of every entry of `folder` but "." and "..".
template <typename OnEntry>
void ForEachEntry(const std::string& folder, OnEntry&& onEntry)
{
    const std::wstring pattern = LongPath(WithDelimiter(folder.empty() ? "." : folder) + "*");
    WIN32_FIND_DATAW found{};
    const HANDLE search = pattern.empty() ? INVALID_HANDLE_VALUE : ::FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::wstring_view name = found.cFileName;
        if (name != L"." && name != L"..")
            onEntry(Utf8(name), found.dwFileAttributes);
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
}

bool IsPlainFile(DWORD attributes)
{
    return !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE));
}

} // namespace

int OpenRegularForReading(const std::string& fileName, TFileStatus& status)
{
    TFileHandle file(TSysCalls::Get().Open(fileName.c_str(), TSysCalls::ReadOnly, 0));
    if (!file.Valid() || TSysCalls::Get().Fstat(file.Fd(), status) != 0 || status.Kind != TFileKind::Regular)
        return -1;
    return file.Release();
}

std::optional<TReplacedFile> ReplaceableFile(const std::string& target)
{
    const DWORD old = Attributes(target);
    if (old == INVALID_FILE_ATTRIBUTES)
        return TReplacedFile{};
    // Windows refuses to rename over a read-only file, and Wine does not: the refusal is made
    // here, so that a read-only page file is respected on both. Only a regular file is
    // replaced.
    if ((old & FILE_ATTRIBUTE_READONLY) || !OpensAsRegular(target))
        return std::nullopt;
    return TReplacedFile{true};
}

bool TakeOver(int, const TReplacedFile&)
{
    // Windows keeps no owner numbers or mode bits for the new file to take over, and a
    // read-only file is never replaced (ReplaceableFile).
    return true;
}

int RenameIntoPlace(const std::string& from, const std::string& to)
{
    return RenameRetrying(from, to, true);
}

int RenameIntoFreePlace(const std::string& from, const std::string& to)
{
    return RenameRetrying(from, to, false);
}

void FlushFolder(const std::string&)
{
    // The rename was written through (MOVEFILE_WRITE_THROUGH); Windows keeps no folder entry
    // apart from it to flush.
}

void RemoveOwnTemporaries(const std::string& folder, const std::function<bool(std::string_view)>& isTemp)
{
    // Windows keeps no owner numbers to compare.
    const std::string prefix = WithDelimiter(folder);
    ForEachEntry(folder, [&](const std::string& name, DWORD attributes) {
        if (IsPlainFile(attributes) && isTemp(name))
            (void)TSysCalls::Get().Unlink((prefix + name).c_str());
    });
}

bool IsLink(const std::string& path)
{
    const DWORD attributes = Attributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

std::string ResolvedFileName(const std::string& fileName)
{
    if (!IsLink(fileName))
        return fileName;
    std::string name = fileName;
    for (int hop = 0; hop < MostLinks; ++hop) {
        if (!IsLink(name)) {
            if (std::optional<std::string> final = FinalPath(name))
                return *final;
            // A link to a file not made yet: the file is made where the link leads.
            if (std::optional<std::string> folder = FinalPath(ExtractFilePath(name)))
                return WithDelimiter(*folder) + ExtractFileName(name);
            return fileName;
        }
        const std::optional<std::string> target = LinkTarget(name);
        if (!target)
            return fileName;
        name = IsAbsolutePath(*target) ? *target : ExtractFilePath(name) + *target;
    }
    return fileName; // a loop of links leads to no file
}

std::optional<TFileIdentity> FileIdentity(const std::string& fileName)
{
    TFileStatus st;
    const TFileHandle file(OpenRegularForReading(fileName, st));
    if (!file.Valid())
        return std::nullopt;
    return IdentityOf(st);
}

void RemoveStaleTemporariesIn(const std::string& folder)
{
    // A link in the folder's place leads to a folder that is not ours.
    std::string path = folder;
    while (path.size() > 1 && (path.back() == '\\' || path.back() == '/') &&
           PathNameStart(path) < path.size())
        path.pop_back();
    if (!path.empty() && !IsRealFolder(Attributes(path)))
        return;
    RemoveOwnTemporaries(folder, IsTempName);
}

std::vector<std::string> FileNamesIn(const std::string& folder)
{
    std::vector<std::string> names;
    ForEachEntry(folder, [&](const std::string& name, DWORD attributes) {
        if (IsPlainFile(attributes))
            names.push_back(name);
    });
    std::sort(names.begin(), names.end());
    return names;
}

bool MakePrivateFolder(const std::string& path)
{
    // A new folder takes the access list of the folder it is made in: in the user's profile
    // (%LOCALAPPDATA%) that lets nobody else in.
    const std::wstring wide = LongPath(path);
    if (!wide.empty() && ::CreateDirectoryW(wide.c_str(), nullptr))
        return true;
    if (::GetLastError() != ERROR_ALREADY_EXISTS)
        return false;
    // A link in the folder's place counts where it leads to a folder: the user moved the
    // folder elsewhere. (Windows has no owner numbers to compare; the profile's access list
    // keeps other users out of the place where a link could be put.)
    const DWORD attributes = Attributes(path);
    return IsRealFolder(attributes) ||
           ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) && attributes != INVALID_FILE_ATTRIBUTES &&
            DirectoryExists(ResolvedFileName(path)));
}

uint64_t FileSize(const std::string& fileName)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    const std::wstring wide = LongPath(fileName);
    if (wide.empty() || !::GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return 0;
    return (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}
