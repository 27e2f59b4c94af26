#include "SysUtils.h"

#include "WinText.h"

#include <ctime>

// The path rules and the system's answers about files, the executable and the clock, on
// Windows: "\" and "/" both part a path, and a path may begin with a drive ("C:"), a network
// share ("\\server\share") or the long form of either ("\\?\C:\", "\\?\UNC\server\share").

namespace {

constexpr std::string_view LongPrefix = "\\\\?\\";
constexpr std::string_view LongUncPrefix = "\\\\?\\UNC\\";

bool IsDelimiter(char c)
{
    return c == '\\' || c == '/';
}

bool IsDriveLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The end of the component that starts at `from`, and of the delimiter after it if any.
size_t AfterComponent(std::string_view path, size_t from, bool withDelimiter)
{
    size_t end = from;
    while (end < path.size() && !IsDelimiter(path[end]))
        ++end;
    return withDelimiter && end < path.size() ? end + 1 : end;
}

// "\\server\share" with what follows `from` (the server's first character).
size_t ShareRootLength(std::string_view path, size_t from)
{
    const size_t server = AfterComponent(path, from, true);
    return server >= path.size() ? path.size() : AfterComponent(path, server, true);
}

size_t DriveRootLength(std::string_view path, size_t from)
{
    if (path.size() < from + 2 || !IsDriveLetter(path[from]) || path[from + 1] != ':')
        return from;
    return path.size() > from + 2 && IsDelimiter(path[from + 2]) ? from + 3 : from + 2;
}

// How much of `path` is its root: the drive, the share or the long prefix with either.
size_t RootLength(std::string_view path)
{
    if (path.starts_with(LongUncPrefix))
        return ShareRootLength(path, LongUncPrefix.size());
    if (path.starts_with(LongPrefix))
        return DriveRootLength(path, LongPrefix.size());
    if (path.size() >= 2 && IsDelimiter(path[0]) && IsDelimiter(path[1]))
        return ShareRootLength(path, 2);
    if (const size_t drive = DriveRootLength(path, 0); drive > 0)
        return drive;
    return !path.empty() && IsDelimiter(path[0]) ? 1 : 0;
}

DWORD OwnAttributes(const std::wstring& wide)
{
    return wide.empty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesW(wide.c_str());
}

// The attributes of what `path` leads to, links followed; a link to nothing has none.
DWORD Attributes(const std::string& path)
{
    const std::wstring wide = LongPath(path);
    const DWORD own = OwnAttributes(wide);
    if (own == INVALID_FILE_ATTRIBUTES || !(own & FILE_ATTRIBUTE_REPARSE_POINT))
        return own;
    const HANDLE handle =
        ::CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return INVALID_FILE_ATTRIBUTES;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = ::GetFileInformationByHandle(handle, &info);
    ::CloseHandle(handle);
    return known ? info.dwFileAttributes : INVALID_FILE_ATTRIBUTES;
}

} // namespace

size_t PathNameStart(std::string_view path)
{
    const size_t root = RootLength(path);
    size_t start = path.size();
    while (start > root && !IsDelimiter(path[start - 1]))
        --start;
    return start;
}

bool IsAbsolutePath(std::string_view path)
{
    if (path.size() >= 2 && IsDelimiter(path[0]) && IsDelimiter(path[1]))
        return true;
    return path.size() >= 3 && IsDriveLetter(path[0]) && path[1] == ':' && IsDelimiter(path[2]);
}

bool FileExists(const std::string& fileName)
{
    const DWORD attributes = Attributes(fileName);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirectoryExists(const std::string& path)
{
    const DWORD attributes = Attributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool NameTaken(const std::string& path)
{
    return OwnAttributes(LongPath(path)) != INVALID_FILE_ATTRIBUTES;
}

std::string ExecutablePath()
{
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return {};
        if (length < buffer.size()) {
            buffer.resize(length);
            return Utf8(buffer);
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::tm LocalTime(std::time_t time)
{
    std::tm local{};
    ::localtime_s(&local, &time);
    return local;
}
