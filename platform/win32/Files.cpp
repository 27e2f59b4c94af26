#include "Files.h"

#include "Exception.h"
#include "SysUtils.h"
#include "TSysCalls.h"
#include "TempFiles.h"
#include "WinText.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

// Whole-file reads and durable replaces on Windows. The replace is MoveFileExW with
// MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH over a temporary file that was filled and
// flushed beside the target; Windows keeps no folder entry to flush besides.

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

// A linked page file stays a link: its target is what gets replaced.
std::string ResolveLink(const std::string& fileName)
{
    const DWORD attributes = Attributes(fileName);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return fileName;
    const HANDLE handle =
        ::CreateFileW(LongPath(fileName).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return fileName;
    std::wstring final(FinalPathLimit, L'\0');
    const DWORD length = ::GetFinalPathNameByHandleW(handle, final.data(), static_cast<DWORD>(final.size()),
                                                     FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    ::CloseHandle(handle);
    if (length == 0 || length >= final.size())
        return fileName;
    final.resize(length);
    return Utf8(final);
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

template <typename IsTemp>
void RemoveTemporaries(const std::string& folder, IsTemp&& isTemp)
{
    const std::string prefix = WithDelimiter(folder);
    ForEachEntry(folder, [&](const std::string& name, DWORD attributes) {
        if (IsPlainFile(attributes) && isTemp(name))
            (void)TSysCalls::Get().Unlink((prefix + name).c_str());
    });
}

} // namespace

bool ReadFileChunks(const std::string& fileName, const std::function<void(std::string_view)>& onChunk)
{
    if (!FileExists(fileName))
        return false;
    TFileHandle file(TSysCalls::Get().Open(fileName.c_str(), TSysCalls::ReadOnly, 0));
    TFileStatus st;
    if (!file.Valid() || TSysCalls::Get().Fstat(file.Fd(), st) != 0 || st.Kind != TFileKind::Regular)
        throw EFOpenError(fileName);
    std::string chunk(ReadChunkSize, '\0');
    for (;;) {
        const std::ptrdiff_t n = TSysCalls::Get().Read(file.Fd(), chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw EReadError();
        if (n == 0)
            return true;
        onChunk(std::string_view(chunk.data(), static_cast<size_t>(n)));
    }
}

std::optional<std::string> ReadWholeFile(const std::string& fileName)
{
    std::string data;
    data.reserve(static_cast<size_t>(FileSize(fileName)));
    if (!ReadFileChunks(fileName, [&](std::string_view chunk) { data.append(chunk); }))
        return std::nullopt;
    return data;
}

void ReplaceFileDurably(const std::string& fileName, const std::string& data)
{
    ReplaceFileDurably(fileName, std::vector<std::string_view>{data});
}

void ReplaceFileDurably(const std::string& fileName, const std::vector<std::string_view>& pieces)
{
    const std::string target = ResolveLink(fileName);
    const DWORD old = Attributes(target);
    // Windows refuses to rename over a read-only file, and Wine does not: the refusal is made
    // here, so that a read-only page file is respected on both. Only a regular file is
    // replaced.
    if (old != INVALID_FILE_ATTRIBUTES && ((old & FILE_ATTRIBUTE_READONLY) || !OpensAsRegular(target)))
        throw EFCreateError(fileName);

    std::string tempName;
    TFileHandle temp(CreateTemp(target, tempName));
    if (!temp.Valid())
        throw EFCreateError(fileName);
    bool ok = WritePieces(temp.Fd(), pieces);
    ok = ok && TSysCalls::Get().Fsync(temp.Fd()) == 0;
    ok = temp.Close() == 0 && ok;
    ok = ok && RenameRetrying(tempName, target, true) == 0;
    if (!ok) {
        (void)TSysCalls::Get().Unlink(tempName.c_str());
        throw EWriteError();
    }
}

void WriteNewFileDurably(const std::string& fileName, const std::vector<std::string_view>& pieces)
{
    std::string tempName;
    TFileHandle temp(CreateTemp(fileName, tempName));
    if (!temp.Valid())
        throw EFCreateError(fileName);
    bool ok = WritePieces(temp.Fd(), pieces);
    ok = ok && TSysCalls::Get().Fsync(temp.Fd()) == 0;
    ok = temp.Close() == 0 && ok;
    if (!ok || RenameRetrying(tempName, fileName, false) != 0) {
        const bool taken = ok && errno == EEXIST;
        (void)TSysCalls::Get().Unlink(tempName.c_str());
        if (taken)
            throw EFCreateError(fileName);
        throw EWriteError();
    }
}

void RemoveStaleTemporaries(const std::string& fileName)
{
    const std::string target = ResolveLink(fileName);
    const std::string base = ExtractFileName(target);
    RemoveTemporaries(ExtractFilePath(target),
                      [&](std::string_view name) { return IsTempNameOf(name, base); });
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
    RemoveTemporaries(folder, IsTempName);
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
    return ::GetLastError() == ERROR_ALREADY_EXISTS && IsRealFolder(Attributes(path));
}

bool RemoveFile(const std::string& path)
{
    return TSysCalls::Get().Unlink(path.c_str()) == 0;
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
